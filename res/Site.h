#pragma once

#include <string_view>

namespace quorvane::res {

// The maker's web site. Every fixed address of the program is built on this host.
#define QUORVANE_MAKER_HOST "www.quorvane.example"

inline constexpr std::string_view kMakerHost = QUORVANE_MAKER_HOST;

// What the URL field holds when the window opens.
inline constexpr std::string_view kDefaultAddress = "http://" QUORVANE_MAKER_HOST "/freeware/";
// Opened by the banner.
inline constexpr std::string_view kBannerAddress =
    "http://" QUORVANE_MAKER_HOST
    "/?utm_source=Quorvane_APP_BANNER&utm_medium=Quorvane_APP_BANNER&utm_campaign=Quorvane_APP";
// Opened by the advertising lines and the About box lines.
inline constexpr std::string_view kLinkAddress =
    "http://" QUORVANE_MAKER_HOST
    "/?utm_source=Quorvane_APP_LINK&utm_medium=Quorvane_APP_LINK&utm_campaign=Quorvane_APP";
// Opened by "Download Now!": the companion product's page.
inline constexpr std::string_view kProductPageAddress =
    "http://" QUORVANE_MAKER_HOST
    "/velmora/?utm_source=Quorvane_APP&utm_medium=Quorvane_APP&utm_campaign=Quorvane_APP";

inline constexpr std::string_view kCompanyName = "The Quorvane Project";
inline constexpr std::string_view kCopyrightLine = "Copyright (C) 2026 The Quorvane Project";
inline constexpr std::string_view kWebAddressText = QUORVANE_MAKER_HOST;
inline constexpr std::string_view kProductName = "Velmora";
inline constexpr std::string_view kProductDescription =
    "Watches your web site around the clock and tells you the moment a page goes down.";

#undef QUORVANE_MAKER_HOST

} // namespace quorvane::res
