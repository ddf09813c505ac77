/*
 * Holds the program's two fixed dialog layouts as file-local tables and hands them out by
 * reference or by identifier. Each DialogTemplate refers through a span to a file-local control
 * array, so templates and controls live for the whole run and callers may keep the references they
 * get. Rectangles are in dialog units and place every control inside its dialog's own rectangle.
 * FindDialogTemplate knows only the About and main identifiers.
 */
#include "res/DialogTemplates.h"

#include "res/ResourceIds.h"
#include "res/Site.h"

#include <array>

namespace quorvane::res {
namespace {

// Shared style of the plain text labels: a visible, left-aligned child that starts a new group.
constexpr std::uint32_t kStaticText = kChild | kVisible | kGroup | kTextLeft;

// The About box: the program icon at the top left, then the version, the notice and the web
// address lines stacked at x 40 (y 16, 31, 46), and OK at the right. OK spans x 178 to 228, inside
// the box's 235 units.
const std::array kAboutControls = {
    ControlTemplate{
        kUnnamedControl, ControlClass::Static, "", kChild | kVisible | kIcon, {11, 17, 20, 20}, kAppIconId},
    ControlTemplate{kUnnamedControl,
                    ControlClass::Static,
                    "Quorvane Version 1.3.1",
                    kStaticText | kNoPrefix,
                    {40, 16, 119, 8}},
    ControlTemplate{kNoticeControl, ControlClass::Static, kCopyrightLine, kStaticText, {40, 31, 119, 8}},
    ControlTemplate{kOkCommand,
                    ControlClass::Button,
                    "OK",
                    kChild | kVisible | kGroup | kTabStop | kDefaultPushButton,
                    {178, 7, 50, 14}},
    ControlTemplate{kWebAddressControl, ControlClass::Static, kWebAddressText, kStaticText, {40, 46, 117, 8}},
};

// The main window from top to bottom: banner, product lines, the "Remote Site Information" group
// box (y 100 to 135) holding the URL label, edit field and check button, the results list (y 138
// to 354), then progress text and bar on the last row. The check button is the only default push
// button here. The progress bar lacks kVisible, so it starts hidden.
const std::array kMainControls = {
    ControlTemplate{kBannerControl,
                    ControlClass::Static,
                    "",
                    kChild | kVisible | kBitmap | kNotify | kSunken,
                    {7, 7, 409, 69},
                    kBannerBitmapId},
    ControlTemplate{kUnnamedControl,
                    ControlClass::Button,
                    "Remote Site Information",
                    kChild | kVisible | kGroupBox,
                    {7, 100, 410, 35}},
    ControlTemplate{kCheckSiteLinksControl,
                    ControlClass::Button,
                    "Check Site Links",
                    kChild | kVisible | kTabStop | kDefaultPushButton,
                    {333, 113, 79, 16}},
    ControlTemplate{kUnnamedControl, ControlClass::Static, "URL:", kStaticText, {16, 116, 18, 8}},
    ControlTemplate{kUrlControl,
                    ControlClass::Edit,
                    "",
                    kChild | kVisible | kBorder | kTabStop | kEditLeft | kAutoHorizontalScroll,
                    {37, 114, 288, 14}},
    ControlTemplate{kProductNameControl, ControlClass::Static, kProductName, kStaticText, {156, 76, 111, 8}},
    ControlTemplate{
        kDescriptionControl, ControlClass::Static, kProductDescription, kStaticText, {10, 87, 334, 8}},
    ControlTemplate{kDownloadNowControl,
                    ControlClass::Button,
                    "Download Now!",
                    kChild | kVisible | kTabStop | kPushButton,
                    {347, 77, 65, 20}},
    ControlTemplate{kResultsControl,
                    ControlClass::ListView,
                    "List1",
                    kChild | kVisible | kTabStop | kReport | kSingleSelection | kShowSelectionAlways |
                        kClientEdge,
                    {7, 138, 410, 216}},
    ControlTemplate{
        kProgressTextControl, ControlClass::Static, "", kStaticText | kNoPrefix, {7, 358, 334, 9}},
    ControlTemplate{kProgressBarControl, ControlClass::Progress, "", kChild, {347, 358, 70, 9}},
};

// A 235 by 70 unit modal box in an 8-point font; without kVisible it only shows when it is run.
const DialogTemplate kAbout{kAboutDialogId,
                            "About Quorvane",
                            {0, 0, 235, 70},
                            8,
                            kPopup | kCaption | kSystemMenu | kModalFrame | kSetFont,
                            kAboutControls};

// Unlike the About box it is visible at once, resizable through kThickFrame and has minimise and
// maximise boxes.
const DialogTemplate kMain{kMainDialogId,
                           "Quorvane",
                           {0, 0, 424, 372},
                           8,
                           kPopup | kVisible | kCaption | kSystemMenu | kMinimizeBox | kMaximizeBox |
                               kThickFrame | kSetFont | kAppWindow,
                           kMainControls};

} // namespace

const DialogTemplate& AboutDialogTemplate()
{
    return kAbout;
}

const DialogTemplate& MainDialogTemplate()
{
    return kMain;
}

// Compares against the two known identifiers in turn; any other value, 0 included, gives null. A
// returned pointer refers to the same static object as the matching accessor.
const DialogTemplate* FindDialogTemplate(int id)
{
    if (id == kAboutDialogId) {
        return &kAbout;
    }
    if (id == kMainDialogId) {
        return &kMain;
    }
    return nullptr;
}

} // namespace quorvane::res
