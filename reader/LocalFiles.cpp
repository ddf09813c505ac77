/*
 * Converts between file: addresses and disk paths, and serves local pages as a web server would
 * from a site folder. FileAddressOf and LocalPathOf go through libcurl's URL parser. ServedFileOf
 * normalizes a path, asks the SiteFolder whether it lies within, and picks the file or the
 * folder's index.html. ReadLocalFile then loads it whole under a size limit, and MediaTypeOfFile
 * names its type by extension. Failures come back as short messages, never as exceptions.
 */
#include "reader/LocalFiles.h"

#include "net/AsciiCase.h"
#include "net/CurlHandles.h"
#include "net/Url.h"
#include "reader/SiteFolder.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace quorvane {

namespace {

// "No such file or folder": a filesystem error as a failure message tells it.
std::string FailureText(const std::error_code& error)
{
    // not_a_directory covers a path whose middle part is a file, as "page.html/x", which is just
    // as missing.
    if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory) {
        return "No such file or folder";
    }
    if (error == std::errc::permission_denied) {
        return "Permission denied";
    }
    return error.message();
}

} // namespace

bool IsFileAddress(std::string_view address)
{
    return StartsWithNoCase(address, "file:");
}

std::string FileAddressOf(const std::filesystem::path& absolutePath)
{
    UrlHandle url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_SCHEME, "file", 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_PATH, absolutePath.c_str(), CURLU_URLENCODE) != CURLUE_OK) {
        // When libcurl rejects the path, the address is built by joining, without
        // percent-encoding.
        return "file://" + absolutePath.string();
    }
    // libcurl encodes a blank as "+", which means a blank only in a query.
    std::string text = UrlPart(url.get(), CURLUPART_URL).value_or("file://" + absolutePath.string());
    // The search resumes at the replacement's '%', so each '+' is replaced once.
    for (std::size_t plus = text.find('+'); plus != std::string::npos; plus = text.find('+', plus)) {
        text.replace(plus, 1, "%20");
    }
    return text;
}

std::optional<std::filesystem::path> LocalPathOf(const std::string& fileAddress)
{
    UrlHandle url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, fileAddress.c_str(), 0) != CURLUE_OK) {
        return std::nullopt;
    }
    const std::optional<std::string> scheme = UrlPart(url.get(), CURLUPART_SCHEME);
    const std::optional<std::string> host = UrlPart(url.get(), CURLUPART_HOST);
    if (!scheme || !EqualsNoCase(*scheme, "file") ||
        (host && !host->empty() && !EqualsNoCase(*host, "localhost"))) {
        return std::nullopt;
    }
    std::optional<std::string> path = UrlPart(url.get(), CURLUPART_PATH, CURLU_URLDECODE);
    // An empty path names nothing, and a decoded %00 would cut the path short where the system
    // reads it.
    if (!path || path->empty() || path->find('\0') != std::string::npos) {
        return std::nullopt;
    }
    return std::filesystem::path(*path);
}

ServedFile ServedFileOf(const std::filesystem::path& path, const SiteFolder& site)
{
    // ".." is taken as a server takes it, before the disk is asked; the folder is asked about first.
    std::filesystem::path normal = path.lexically_normal();
    // Checked on the normalized path, so "site/../other" counts as outside before any disk access.
    if (!site.Holds(normal)) {
        return {{}, false, std::string(kOutsideSiteFolder)};
    }
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(normal, error);
    if (error) {
        return {{}, false, FailureText(error)};
    }
    if (std::filesystem::is_regular_file(status)) {
        return {std::move(normal), false, {}};
    }
    if (!std::filesystem::is_directory(status)) {
        return {{}, false, "Not a file or folder"};
    }
    std::filesystem::path index = normal / "index.html";
    // The index gets its own check, since its folder lying within does not settle where the file
    // itself leads.
    if (!site.Holds(index)) {
        return {{}, false, std::string(kOutsideSiteFolder)};
    }
    // The error overload returns false on failure, so an unreadable index also reads as missing.
    if (!std::filesystem::is_regular_file(index, error)) {
        return {{}, false, "The folder has no index.html"};
    }
    return {std::move(index), true, {}};
}

bool ReadLocalFile(const std::filesystem::path& file, std::string& text, std::string& error)
{
    text.clear();
    std::error_code sizeError;
    const std::uintmax_t size = std::filesystem::file_size(file, sizeError);
    if (sizeError) {
        error = FailureText(sizeError);
        return false;
    }
    // The message shows megabytes: 64 << 20 bytes shifted back by 20 gives "64 MB".
    if (size > kMaxLocalPage) {
        error = "The file is larger than " + std::to_string(kMaxLocalPage >> 20) + " MB";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = FailureText(std::error_code(errno, std::generic_category()));
        return false;
    }
    // Reads straight into the sized string, with no second buffer.
    text.resize(static_cast<std::size_t>(size));
    in.read(text.data(), static_cast<std::streamsize>(size));
    // A file that changed size since is read as far as it went.
    text.resize(static_cast<std::size_t>(in.gcount()));
    // Only bad() fails: a short read sets eof and fail, and is kept at the length read.
    if (in.bad()) {
        error = "The file could not be read";
        return false;
    }
    return true;
}

std::string_view MediaTypeOfFile(const std::filesystem::path& file)
{
    const std::string extension = file.extension().string();
    // The extension is compared in any case, so "INDEX.HTM" gives text/html; a name without
    // extension gives empty.
    if (EqualsNoCase(extension, ".html") || EqualsNoCase(extension, ".htm")) {
        return "text/html";
    }
    if (EqualsNoCase(extension, ".xhtml")) {
        return "application/xhtml+xml";
    }
    return {};
}

} // namespace quorvane
