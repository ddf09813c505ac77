/*
 * Turns the ADDRESS typed on the command line into a PageArgument: a web address kept as typed, a
 * local page with its file: address and site folder, or an error message. A scheme is looked for
 * first, unless the text after it starts with a digit. http and https pass through, file: becomes
 * a local path, and other schemes are refused. Without a scheme, text that looks like a path goes
 * to LocalPage, and the rest stays a web address.
 */
#include "cli/PageArgument.h"

#include "net/AsciiCase.h"
#include "net/Trim.h"
#include "reader/LinkResolver.h"
#include "reader/LocalFiles.h"

#include <filesystem>
#include <system_error>

namespace quorvane::cli {

namespace {

std::string WithSlash(std::string address)
{
    if (!address.ends_with('/')) {
        address += '/';
    }
    return address;
}

PageArgument LocalPage(const std::filesystem::path& typed)
{
    std::error_code error;
    // For example, "./a/../b.html" typed in /home becomes /home/b.html.
    std::filesystem::path path = std::filesystem::absolute(typed, error).lexically_normal();
    if (error) {
        return {{}, false, {}, "cannot make '" + typed.string() + "' an absolute path"};
    }
    // A folder is its own site root, and a file's root is the folder holding it; when is_directory
    // fails, as for a missing path, the parent is used.
    const std::filesystem::path folder =
        std::filesystem::is_directory(path, error) ? path : path.parent_path();
    return {FileAddressOf(path), true, WithSlash(FileAddressOf(folder)), {}};
}

std::string Quoted(std::string_view text)
{
    std::string quoted = "'";
    quoted += text;
    quoted += '\'';
    return quoted;
}

// "localhost:8080/x" names a host and a port, not a scheme.
bool IsHostAndPort(std::string_view typed, std::string_view scheme)
{
    // For "localhost:8080/x" the scheme has 9 characters and index 10 holds '8', so the text
    // counts as a host and port.
    return typed.size() > scheme.size() + 1 && typed[scheme.size() + 1] >= '0' &&
           typed[scheme.size() + 1] <= '9';
}

bool LooksLikePath(std::string_view typed)
{
    if (typed.starts_with('/') || typed.starts_with("./") || typed.starts_with("../") || typed == "." ||
        typed == "..") {
        return true;
    }
    std::error_code error;
    // The error_code form does not throw; a failed check counts as not a path, so the text is kept
    // as a web address.
    return std::filesystem::exists(std::filesystem::path(typed), error);
}

} // namespace

PageArgument ReadPageArgument(std::string_view typed)
{
    // Blanks are trimmed first so that they cannot hide or shift the scheme.
    typed = TrimBlanks(typed);
    const std::string_view scheme = SchemeOf(typed);
    if (!scheme.empty() && !IsHostAndPort(typed, scheme)) {
        if (EqualsNoCase(scheme, "http") || EqualsNoCase(scheme, "https")) {
            return {std::string(typed), false, {}, {}};
        }
        if (EqualsNoCase(scheme, "file")) {
            const std::optional<std::filesystem::path> path = LocalPathOf(std::string(typed));
            if (!path) {
                return {{}, false, {}, Quoted(typed) + " names no file on this computer"};
            }
            return LocalPage(*path);
        }
        std::string message = "cannot check ";
        message += Quoted(std::string(scheme) + ":");
        message += " addresses; give an http or https address, a file: address or a path";
        return {{}, false, {}, std::move(message)};
    }
    if (LooksLikePath(typed)) {
        return LocalPage(std::filesystem::path(typed));
    }
    // For example, "example.org/page" is returned as typed and gets its scheme later, when it is
    // normalised.
    return {std::string(typed), false, {}, {}};
}

std::string FolderAddressOf(std::string_view folder)
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(std::filesystem::path(folder), error);
    // Takes the same absolute, normal and slash steps as LocalPage, without asking whether the
    // path is a folder.
    return WithSlash(FileAddressOf(path.lexically_normal()));
}

} // namespace quorvane::cli
