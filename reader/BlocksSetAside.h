#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

// Takes every block that runs from a start marker through the next end marker (as StripBlocks finds
// them) out of the front part of a text, in place, and puts the text back together when it ends.
// A huge page is so scanned without a second copy of it: only the blocks are kept aside.
class BlocksSetAside
{
public:
    // Works on the first `length` bytes of `text`, which must outlive this object unchanged in size.
    BlocksSetAside(std::string& text,
                   std::size_t length,
                   std::string_view startMarker,
                   std::string_view endMarker);
    ~BlocksSetAside();
    BlocksSetAside(const BlocksSetAside&) = delete;
    BlocksSetAside& operator=(const BlocksSetAside&) = delete;
    BlocksSetAside(BlocksSetAside&&) = delete;
    BlocksSetAside& operator=(BlocksSetAside&&) = delete;

    // The text without the blocks: the first bytes of `text`, until this object ends.
    [[nodiscard]] std::string_view Kept() const { return {m_text.data(), m_kept}; }

private:
    // A stretch of the text outside the blocks, where it was before.
    struct Run
    {
        std::size_t from;
        std::size_t count;
    };

    std::string& m_text;
    std::size_t m_length;
    std::size_t m_kept = 0;
    std::vector<Run> m_runs;
    // The bytes of the blocks, in order.
    std::string m_removed;
};

} // namespace quorvane
