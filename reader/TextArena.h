#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace quorvane {

// Keeps copies of many short texts in a few large blocks. A stored text never moves, also not when
// the arena itself is moved, so views of it stay valid for the arena's life. Hundreds of thousands
// of addresses cost a handful of allocations instead of one each, and they lie side by side.
class TextArena
{
public:
    TextArena() = default;
    TextArena(const TextArena&) = delete;
    TextArena& operator=(const TextArena&) = delete;
    // A moved-from arena is empty and starts a new block when it stores again.
    TextArena(TextArena&& other) noexcept;
    TextArena& operator=(TextArena&& other) noexcept;
    ~TextArena() = default;

    // A view of a copy of `text` that lives as long as the arena.
    std::string_view Store(std::string_view text);

private:
    std::vector<std::unique_ptr<char[]>> m_blocks;
    // The free tail of the newest block.
    char* m_free = nullptr;
    std::size_t m_freeSize = 0;
    std::size_t m_nextBlockSize = 4096;
};

} // namespace quorvane
