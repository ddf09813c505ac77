#include "reader/SiteFolder.h"

#include "reader/LocalFiles.h"

#include <optional>
#include <system_error>

namespace quorvane {

namespace {

// Whether `path` is `folder` or lies below it, name by name: "/srv/site2" is not in "/srv/site".
bool IsWithin(const std::filesystem::path& path, const std::filesystem::path& folder)
{
    auto at = path.begin();
    for (const std::filesystem::path& name : folder) {
        if (name.empty()) {
            continue; // a trailing separator
        }
        if (at == path.end() || *at != name) {
            return false;
        }
        ++at;
    }
    return true;
}

// `path` without a trailing separator, which iterates as one more, empty name.
std::filesystem::path WithoutTrailingSeparator(std::filesystem::path path)
{
    if (!path.has_filename() && path.has_relative_path()) {
        path = path.parent_path();
    }
    return path;
}

} // namespace

SiteFolder::SiteFolder(const std::filesystem::path& folder)
{
    if (!folder.is_absolute()) {
        return;
    }
    std::error_code error;
    std::filesystem::path normal = WithoutTrailingSeparator(folder.lexically_normal());
    std::filesystem::path resolved = std::filesystem::weakly_canonical(normal, error);
    if (error) {
        return; // a folder whose place cannot be known holds nothing
    }
    m_folder = std::move(normal);
    m_resolved = WithoutTrailingSeparator(std::move(resolved));
}

bool SiteFolder::Holds(const std::filesystem::path& path) const
{
    if (m_folder.empty() || !path.is_absolute()) {
        return false;
    }
    const std::filesystem::path normal = path.lexically_normal();
    if (!IsWithin(normal, m_folder)) {
        return false;
    }
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(normal, error);
    return !error && IsWithin(resolved, m_resolved);
}

SiteFolder SiteFolderAt(const std::string& folderAddress)
{
    const std::optional<std::filesystem::path> path = LocalPathOf(folderAddress);
    return path ? SiteFolder(*path) : SiteFolder();
}

SiteFolder SiteFolderOfPage(const std::string& pageAddress)
{
    const std::optional<std::filesystem::path> path = LocalPathOf(pageAddress);
    // The parent of "/srv/site/" is "/srv/site": the name after the last separator is empty.
    return path ? SiteFolder(path->parent_path()) : SiteFolder();
}

} // namespace quorvane
