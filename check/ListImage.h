#pragma once

namespace quorvane {

// The picture of a results row: an index into the strip of four row pictures, or None.
enum class ListImage : int
{
    None = -1,   // the separator row
    Broken = 0,  // an address whose probe failed (red cross)
    Address = 1, // an address as first listed (cyan arrow)
    Heading = 2, // headings and the wait row (magenta arrow onto a bar)
    Failure = 3, // the page could not be fetched (red exclamation mark)
};

} // namespace quorvane
