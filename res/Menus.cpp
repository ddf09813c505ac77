/*
 * Defines the results list's context menu as a file-local table, and ResultsMenu returns a span
 * over it that stays valid for the whole run. Separators are default-built items (command 0, empty
 * text), so IsSeparator finds them. The Close item reuses the dialog cancel command.
 */
#include "res/Menus.h"

#include "res/ResourceIds.h"

#include <array>

namespace quorvane::res {
namespace {

constexpr MenuItem kSeparator{};

constexpr std::array kResultsMenu = {
    MenuItem{kCheckSelectedUrlCommand, "Check Selected URL..."},
    MenuItem{kCheckBrokenAgainCommand, "Check Broken Links Again"},
    kSeparator,
    MenuItem{kOpenSelectedUrlCommand, "Open Selected URL..."},
    kSeparator,
    MenuItem{kCopySelectedUrlCommand, "Copy Selected URL..."},
    MenuItem{kCopyAllLinksCommand, "Copy All Links..."},
    kSeparator,
    MenuItem{kSaveAllLinksCommand, "Save All Links to File..."},
    kSeparator,
    MenuItem{kShowBrokenOnlyCommand, "Show Broken Only"},
    kSeparator,
    MenuItem{kCancelCommand, "Close"},
};

} // namespace

std::span<const MenuItem> ResultsMenu()
{
    return kResultsMenu;
}

} // namespace quorvane::res
