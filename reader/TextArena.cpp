#include "reader/TextArena.h"

#include <algorithm>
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

std::string_view TextArena::Store(std::string_view text)
{
    if (text.empty()) {
        return {};
    }
    if (text.size() > m_freeSize) {
        const std::size_t size = std::max(m_nextBlockSize, text.size());
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(size));
        m_free = m_blocks.back().get();
        m_freeSize = size;
        m_nextBlockSize = std::min(m_nextBlockSize * 2, kLargestBlock);
    }
    char* const copy = m_free;
    std::memcpy(copy, text.data(), text.size());
    m_free += text.size();
    m_freeSize -= text.size();
    return {copy, text.size()};
}

} // namespace quorvane
