#include "cli/ConfinedPath.h"

#include <algorithm>
#include <system_error>

namespace quorvane::cli {

std::string OutsideFolderComplaint(std::string_view path, const std::filesystem::path& folder)
{
    namespace fs = std::filesystem;
    const fs::path given(path);
    if (given.is_absolute()) {
        return "is an absolute path";
    }
    // Symbolic links on the way are followed, so a link inside the folder to somewhere else counts
    // as the place it leads to.
    std::error_code error;
    const fs::path root = fs::weakly_canonical(folder, error);
    if (error) {
        return "cannot be resolved: " + error.message();
    }
    const fs::path target = fs::weakly_canonical(folder / given, error);
    if (error) {
        return "cannot be resolved: " + error.message();
    }
    // Compared by components, so that /work/site-old does not count as inside /work/site.
    const auto [rootAt, targetAt] = std::mismatch(root.begin(), root.end(), target.begin(), target.end());
    if (rootAt != root.end()) {
        return "leads out of the working folder";
    }
    if (targetAt == target.end()) {
        return "names the working folder itself, not a file in it";
    }
    return {};
}

} // namespace quorvane::cli
