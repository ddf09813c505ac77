#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace quorvane::res {

// The kind of window a template control becomes.
enum class ControlClass
{
    Static,
    Button,
    Edit,
    ListView,
    // A bar that shows how far a task has come, or that it is busy.
    Progress,
};

// Style bits of a template control or dialog. Each names one behaviour the builder honours.
enum Style : std::uint32_t
{
    kChild = 1U << 0,
    kVisible = 1U << 1,
    kTabStop = 1U << 2,
    kGroup = 1U << 3,
    kBorder = 1U << 4,
    // Static controls
    kTextLeft = 1U << 5,
    kNoPrefix = 1U << 6,
    kIcon = 1U << 7,
    kBitmap = 1U << 8,
    kNotify = 1U << 9,
    kSunken = 1U << 10,
    // Buttons
    kPushButton = 1U << 11,
    kDefaultPushButton = 1U << 12,
    kGroupBox = 1U << 13,
    // Edit fields
    kEditLeft = 1U << 14,
    kAutoHorizontalScroll = 1U << 15,
    // List views
    kReport = 1U << 16,
    kSingleSelection = 1U << 17,
    kShowSelectionAlways = 1U << 18,
    // Extended styles
    kClientEdge = 1U << 19,
    kAppWindow = 1U << 20,
    // Dialogs
    kPopup = 1U << 21,
    kCaption = 1U << 22,
    kSystemMenu = 1U << 23,
    kMinimizeBox = 1U << 24,
    kModalFrame = 1U << 25,
    kSetFont = 1U << 26,
    // A frame the user can drag to resize the window, and a button to maximise it.
    kThickFrame = 1U << 27,
    kMaximizeBox = 1U << 28,
};

// A rectangle in dialog units: horizontal units are a quarter of the font's average character
// width, vertical units an eighth of its height.
struct DialogRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// One control of a dialog template. `text` is the caption, or for a picture the resource it shows.
struct ControlTemplate
{
    int id = -1;
    ControlClass controlClass = ControlClass::Static;
    std::string_view text;
    std::uint32_t style = 0;
    DialogRect rect;
    // The resource a picture control shows (icon or bitmap), 0 for none.
    int imageId = 0;
};

// A dialog layout: caption, size and font, and its controls in template order, which is also the
// tab order.
struct DialogTemplate
{
    int id = 0;
    std::string_view caption;
    DialogRect rect;
    int fontPointSize = 8;
    std::uint32_t style = 0;
    std::span<const ControlTemplate> controls;
};

// The About box (100) and the main window (102).
const DialogTemplate& AboutDialogTemplate();
const DialogTemplate& MainDialogTemplate();

// The template with this identifier, or null.
const DialogTemplate* FindDialogTemplate(int id);

} // namespace quorvane::res
