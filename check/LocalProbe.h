#pragma once

#include "http/ProbeEngine.h"

#include <string>

namespace quorvane {

class SiteFolder;

// Judges a file: address of a local site on disk, as the site's web server would answer for it:
// alive when it names a file, or a folder that holds index.html, inside the site's folder; broken,
// with why, otherwise. Nothing outside the folder is looked at.
// `keepsPage` keeps the file's bytes as the result's page when its name says it is an HTML page.
[[nodiscard]] ProbeResult
ProbeLocalFile(const std::string& address, const SiteFolder& site, bool keepsPage = false);

} // namespace quorvane
