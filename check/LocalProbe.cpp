/*
 * Judges a file address on disk without making a request. The result starts with finalAddress set
 * to the address itself, and each early return sets only an error. A found file is alive and, when
 * asked, keeps its bytes as the page.
 */
#include "check/LocalProbe.h"

#include "reader/LocalFiles.h"

namespace quorvane {

ProbeResult ProbeLocalFile(const std::string& address, const SiteFolder& site, bool keepsPage)
{
    ProbeResult result;
    result.finalAddress = address;
    const std::optional<std::filesystem::path> path = LocalPathOf(address);
    if (!path) {
        result.error = "Not a file on this computer";
        return result;
    }
    const ServedFile served = ServedFileOf(*path, site);
    if (served.file.empty()) {
        result.error = served.error;
        return result;
    }
    result.verdict = Verdict::Alive;
    result.alive = true;
    result.why = served.isFolderIndex ? "the folder has an index.html" : "the file exists";
    result.contentType = MediaTypeOfFile(served.file);
    // Only a file with a known media type has its bytes read.
    if (keepsPage && !result.contentType.empty()) {
        result.pageKept = true;
        if (!ReadLocalFile(served.file, result.page, result.pageError)) {
            // A failed read drops any partial bytes, while pageError keeps why and pageKept stays
            // true.
            result.page.clear();
        }
    }
    return result;
}

} // namespace quorvane
