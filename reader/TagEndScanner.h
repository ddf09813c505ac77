#pragma once

#include <cstddef>

namespace quorvane {

// Looks for the end of a start tag as libxml2's push parser looks for it, a byte at a time and each
// byte once, so that a tag of any length costs time in proportion: the tag ends at the first '>'
// outside quotes, where either quote opens a quoted stretch anywhere in the tag. Past a number of
// attributes it ends the tag itself, before the first one too many. Lives for one page.
class TagEndScanner
{
public:
    enum class Step
    {
        // The tag goes on.
        Inside,
        // This byte ends the tag.
        End,
        // The tag has one attribute too many: it is to end at the blank just before this byte.
        EndBefore
    };

    // Starts on a new tag, right after its '<'.
    void Reset();
    // Looks at the tag's next byte.
    [[nodiscard]] Step Next(char byte);

private:
    char m_quote = 0;
    bool m_afterBlank = false;
    std::size_t m_attributes = 0;
};

} // namespace quorvane
