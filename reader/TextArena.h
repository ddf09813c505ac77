#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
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

    // Keeps a copy of `text` (at most 4 GB) as long as the arena lives, and returns where: a
    // pointer is all a list of millions of texts keeps of each, since the length is stored too.
    [[nodiscard]] const char* Store(std::string_view text);
    // The text stored at `stored`.
    [[nodiscard]] static std::string_view TextAt(const char* stored)
    {
        std::uint32_t length = 0;
        std::memcpy(&length, stored, sizeof length);
        return {stored + sizeof length, length};
    }

private:
    std::vector<std::unique_ptr<char[]>> m_blocks;
    // The free tail of the newest block.
    char* m_free = nullptr;
    std::size_t m_freeSize = 0;
    std::size_t m_nextBlockSize = 4096;
};

} // namespace quorvane
