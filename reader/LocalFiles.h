#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane {

class SiteFolder;

// A local page larger than this is not read.
inline constexpr std::size_t kMaxLocalPage = std::size_t{64} << 20;

// Whether `address` is a file: address (the scheme in any letter case).
[[nodiscard]] bool IsFileAddress(std::string_view address);

// The file: address of an absolute path, percent-encoded where an address needs it.
[[nodiscard]] std::string FileAddressOf(const std::filesystem::path& absolutePath);

// The path a file: address names, percent-decoded, without its query and fragment; nothing when
// it names another host or cannot be parsed.
[[nodiscard]] std::optional<std::filesystem::path> LocalPathOf(const std::string& fileAddress);

// What a local path serves, as a web server would serve it from the site's folder: a file itself,
// or a folder's index.html; nothing that lies outside the folder, by ".." or a symlink.
struct ServedFile
{
    // The file served, its path lexically normal; empty when there is none.
    std::filesystem::path file;
    // The file is the index.html of the folder that the path names.
    bool isFolderIndex = false;
    // Why there is none.
    std::string error;
};
[[nodiscard]] ServedFile ServedFileOf(const std::filesystem::path& path, const SiteFolder& site);

// Reads a local page whole into `text`; false with `error` saying why when it cannot (no such file,
// unreadable, larger than kMaxLocalPage).
[[nodiscard]] bool ReadLocalFile(const std::filesystem::path& file, std::string& text, std::string& error);

// The media type that a file's name suggests, as a web server would send it for a page; empty when
// the name suggests none.
[[nodiscard]] std::string_view MediaTypeOfFile(const std::filesystem::path& file);

} // namespace quorvane
