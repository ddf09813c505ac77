#pragma once

#include <string>
#include <string_view>

namespace quorvane::cli {

// What a page given on the command line names: a web address, or a page of a local site.
struct PageArgument
{
    // The web address as typed (the check adds http:// where it has no scheme), or the page's
    // file: address.
    std::string address;
    bool local = false;
    // For a local page: the file: address of its site's folder, ending in "/": the folder given,
    // or the one that holds the page given.
    std::string localRoot;
    // Why the argument names nothing that can be checked; empty when it does.
    std::string error;
};

// Reads ADDRESS: an http or https address, or a host without a scheme, is a web address; a file:
// address, or a path (one that begins with "/", "./" or "../", or names something that exists), is
// a local page; any other scheme is an error.
[[nodiscard]] PageArgument ReadPageArgument(std::string_view typed);

// The file: address, ending in "/", of a folder given on the command line.
[[nodiscard]] std::string FolderAddressOf(std::string_view folder);

} // namespace quorvane::cli
