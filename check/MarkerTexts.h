#pragma once

#include <string_view>

namespace quorvane {

// Rows of the results list that are not addresses. Compared exactly, byte for byte.
inline constexpr std::string_view kPleaseWait = "Please Wait...";
inline constexpr std::string_view kLinksHeading = "Links Detected:";
inline constexpr std::string_view kImagesHeading = "Images Detected:";
inline constexpr std::string_view kSeparator = "";
inline constexpr std::string_view kUnableToGetLinks = "Unable to Get Links at URL...";
inline constexpr std::string_view kNoLinksOrImages = "No Links or Images Detected.";

} // namespace quorvane
