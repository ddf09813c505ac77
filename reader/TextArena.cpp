/*
 * Each text is kept as a four-byte length followed by its bytes, cut from the free tail of the
 * newest block; a text that does not fit starts a new block at least its own size, and the
 * leftover of the old block is never used again.
 */
#include "reader/TextArena.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace quorvane {

namespace {

// Blocks grow with the arena, so that a small list stays small and a huge one takes few blocks.
constexpr std::size_t kLargestBlock = std::size_t{1} << 20;

} // namespace

TextArena::TextArena(TextArena&& other) noexcept
    : m_blocks(std::move(other.m_blocks))
    , m_free(std::exchange(other.m_free, nullptr))
    , m_freeSize(std::exchange(other.m_freeSize, 0))
    , m_nextBlockSize(other.m_nextBlockSize)
{
    // A moved-from vector is only valid, not surely empty; clearing it lets the source hold no
    // blocks.
    other.m_blocks.clear();
}

TextArena& TextArena::operator=(TextArena&& other) noexcept
{
    if (this != &other) {
        m_blocks = std::move(other.m_blocks);
        other.m_blocks.clear();
        m_free = std::exchange(other.m_free, nullptr);
        m_freeSize = std::exchange(other.m_freeSize, 0);
        m_nextBlockSize = other.m_nextBlockSize;
    }
    return *this;
}

const char* TextArena::Store(std::string_view text)
{
    // Longer texts are cut to their first UINT32_MAX bytes; "abc" needs 4 + 3 = 7 bytes.
    const auto length = static_cast<std::uint32_t>(std::min<std::size_t>(text.size(), UINT32_MAX));
    const std::size_t needed = sizeof length + length;
    if (needed > m_freeSize) {
        const std::size_t size = std::max(m_nextBlockSize, needed);
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(size));
        m_free = m_blocks.back().get();
        m_freeSize = size;
        // Sizes run 4096, 8192, and so on, up to 1 MiB.
        m_nextBlockSize = std::min(m_nextBlockSize * 2, kLargestBlock);
    }
    char* const stored = m_free;
    // Copied byte-wise because `stored` need not be aligned for a uint32_t; TextAt reads it back
    // the same way.
    std::memcpy(stored, &length, sizeof length);
    std::memcpy(stored + sizeof length, text.data(), length);
    m_free += needed;
    m_freeSize -= needed;
    return stored;
}

} // namespace quorvane
