#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quorvane::cli {

// Why `path` does not name a file inside `folder`, or empty when it does: an absolute path, one
// whose ".." leaves the folder, and one through a symbolic link that leads out are all refused.
[[nodiscard]] std::string OutsideFolderComplaint(std::string_view path, const std::filesystem::path& folder);

} // namespace quorvane::cli
