#pragma once

#include "reader/TextArena.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quorvane {

// The addresses a crawl found, each by its index: their texts lie side by side in an arena, so a
// crawl of millions of addresses costs little more than their bytes. A text never moves, so views
// of it stay valid for the list's life, also when the list is moved.
class CrawlAddresses
{
public:
    // Keeps a copy of `text` and returns its index, the next one.
    std::uint32_t Add(std::string_view text);
    [[nodiscard]] std::string_view operator[](std::size_t index) const
    {
        return TextArena::TextAt(m_stored[index]);
    }
    [[nodiscard]] std::size_t Count() const { return m_stored.size(); }

private:
    TextArena m_texts;
    std::vector<const char*> m_stored;
};

} // namespace quorvane
