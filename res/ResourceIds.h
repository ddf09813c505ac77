#pragma once

namespace quorvane::res {

// Identifiers of the program's own resources. Code refers to resources and controls by these.
inline constexpr int kAboutDialogId = 100;
inline constexpr int kMainDialogId = 102;
inline constexpr int kResultsMenuId = 138;
inline constexpr int kAboutCommandTextId = 101;
inline constexpr int kListImageStripId = 137;
inline constexpr int kBannerBitmapId = 139;
inline constexpr int kAppIconId = 128;
inline constexpr int kHandCursorId = 130;

// Commands.
inline constexpr int kOkCommand = 1;
inline constexpr int kCancelCommand = 2;
inline constexpr int kCheckSelectedUrlCommand = 32771;
inline constexpr int kCopySelectedUrlCommand = 32772;
inline constexpr int kCopyAllLinksCommand = 32773;
inline constexpr int kSaveAllLinksCommand = 32774;
inline constexpr int kOpenSelectedUrlCommand = 32775;
inline constexpr int kCheckBrokenAgainCommand = 32776;
inline constexpr int kShowBrokenOnlyCommand = 32777;

// Controls of the main window.
inline constexpr int kBannerControl = 1001;
inline constexpr int kCheckSiteLinksControl = 1006;
inline constexpr int kUrlControl = 1021;
inline constexpr int kProductNameControl = 1022;
inline constexpr int kDescriptionControl = 1023;
inline constexpr int kDownloadNowControl = 1024;
inline constexpr int kResultsControl = 1025;
inline constexpr int kProgressTextControl = 1026;
inline constexpr int kProgressBarControl = 1027;

// Controls of the About box.
inline constexpr int kNoticeControl = 1019;
inline constexpr int kWebAddressControl = 1020;

// Static controls that the code never addresses.
inline constexpr int kUnnamedControl = -1;

} // namespace quorvane::res
