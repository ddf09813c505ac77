#pragma once

#include <string>
#include <string_view>

namespace quorvane::cli {

// Replaces the file at `path` with `content` in one step: a reader sees the old file or the whole
// new one, never a part. On failure the old file is untouched, no temporary file is left, and
// `error` says why. The new file gets the mode of a newly created one, whatever the old one had.
[[nodiscard]] bool ReplaceFile(const std::string& path, std::string_view content, std::string& error);

} // namespace quorvane::cli
