#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quorvane {

// Why a local site's address is not served: it leads out of the site's folder.
inline constexpr std::string_view kOutsideSiteFolder = "outside the site's folder";

// The folder on disk that a local site is served from: as a web server serves nothing outside its
// document root, the site's addresses are judged only inside it, so that a checked page cannot
// probe the rest of the disk. Made once per check; Holds may be called from any thread.
class SiteFolder
{
public:
    // A folder that holds nothing: every path is outside it.
    SiteFolder() = default;
    // The folder at an absolute path; a relative one holds nothing.
    explicit SiteFolder(const std::filesystem::path& folder);

    // The whole disk, for a page the user named: that is theirs to read wherever it is.
    [[nodiscard]] static SiteFolder WholeDisk() { return SiteFolder("/"); }

    // Whether the absolute path lies inside the folder: first by its names alone, with "." and ".."
    // taken as a server takes them, so that nothing outside is looked at; then with the symlinks
    // along it followed, so that none leads out.
    [[nodiscard]] bool Holds(const std::filesystem::path& path) const;

private:
    // Lexically normal, without a trailing separator; empty for a folder that holds nothing.
    std::filesystem::path m_folder;
    // The same folder with its own symlinks followed, as the paths it is compared with will be.
    std::filesystem::path m_resolved;
};

// The site folder that a file: address names; one that holds nothing when it names no local folder.
[[nodiscard]] SiteFolder SiteFolderAt(const std::string& folderAddress);

// The site folder of a local page: the folder that holds it; for an address that ends in "/", that
// folder itself.
[[nodiscard]] SiteFolder SiteFolderOfPage(const std::string& pageAddress);

} // namespace quorvane
