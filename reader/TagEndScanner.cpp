#include "reader/TagEndScanner.h"

namespace quorvane {

namespace {

// Pages use a few dozen attributes at most; libxml2 compares the name of each attribute with those
// of all before it, so that a hostile tag with hundreds of thousands would take hours.
constexpr std::size_t kMaxAttributes = 128;

} // namespace

void TagEndScanner::Reset()
{
    m_quote = 0;
    m_afterBlank = false;
    m_attributes = 0;
}

TagEndScanner::Step TagEndScanner::Next(char byte)
{
    if (m_quote != 0) {
        m_quote = byte == m_quote ? 0 : m_quote;
        return Step::Inside;
    }
    switch (byte) {
    case '>':
        return Step::End;
    case '"':
    case '\'':
        m_quote = byte;
        m_afterBlank = false;
        return Step::Inside;
    case ' ':
    case '\t':
    case '\n':
    case '\f':
    case '\r':
        m_afterBlank = true;
        return Step::Inside;
    default:
        break;
    }
    if (m_afterBlank) {
        m_afterBlank = false;
        if (++m_attributes > kMaxAttributes) {
            return Step::EndBefore;
        }
    }
    return Step::Inside;
}

} // namespace quorvane
