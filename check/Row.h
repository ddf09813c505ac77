#pragma once

#include <string_view>

namespace quorvane {

// What a row of the results list is. Nothing recognises a row by its text.
enum class RowKind
{
    Heading,   // "Links Detected:", "Images Detected:", "No Links or Images Detected."
    Separator, // the empty row between the two blocks
    Address,   // an address to probe
    Failure,   // "Unable to Get Links at URL..."
    Notice,    // a passing message of the window, such as "Please Wait..."
};

// Where the probe of an address row stands.
enum class ProbeState
{
    Pending,
    Alive,
    Broken,
    // The server refused the automated request; the address may well be fine.
    Blocked,
    // A filter of the check kept the address from being requested.
    Excluded,
};

// The names the command line gives kinds and states, in its text and JSON output.
[[nodiscard]] constexpr std::string_view KindName(RowKind kind)
{
    switch (kind) {
    case RowKind::Heading:
        return "heading";
    case RowKind::Separator:
        return "separator";
    case RowKind::Address:
        return "address";
    case RowKind::Failure:
        return "failure";
    case RowKind::Notice:
        return "notice";
    }
    return "";
}

[[nodiscard]] constexpr std::string_view StateName(ProbeState state)
{
    switch (state) {
    case ProbeState::Pending:
        return "pending";
    case ProbeState::Alive:
        return "ok";
    case ProbeState::Broken:
        return "broken";
    case ProbeState::Blocked:
        return "blocked";
    case ProbeState::Excluded:
        return "excluded";
    }
    return "";
}

} // namespace quorvane
