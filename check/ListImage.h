#pragma once

#include "check/Row.h"

namespace quorvane {

// The picture of a results row: an index into the strip of four row pictures, or None. The window
// draws it and the command line's JSON keeps it as "image".
enum class ListImage : int
{
    None = -1,   // the separator row
    Broken = 0,  // an address whose probe failed (red cross)
    Address = 1, // an address not known to be broken (cyan arrow)
    Heading = 2, // headings and notices (magenta arrow onto a bar)
    Failure = 3, // the page could not be fetched (red exclamation mark)
    Blocked = 4, // the server refused the check (yellow warning sign)
};

// The picture of a row of that kind and state.
[[nodiscard]] constexpr ListImage ImageOf(RowKind kind, ProbeState state)
{
    switch (kind) {
    case RowKind::Heading:
    case RowKind::Notice:
        return ListImage::Heading;
    case RowKind::Separator:
        return ListImage::None;
    case RowKind::Failure:
        return ListImage::Failure;
    case RowKind::Address:
        switch (state) {
        case ProbeState::Broken:
            return ListImage::Broken;
        case ProbeState::Blocked:
            return ListImage::Blocked;
        default:
            return ListImage::Address;
        }
    }
    return ListImage::None;
}

} // namespace quorvane
