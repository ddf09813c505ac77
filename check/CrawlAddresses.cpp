/*
 * Stores each added text in the arena and hands back its position in m_stored.
 */
#include "check/CrawlAddresses.h"

namespace quorvane {

std::uint32_t CrawlAddresses::Add(std::string_view text)
{
    const auto index = static_cast<std::uint32_t>(m_stored.size());
    m_stored.push_back(m_texts.Store(text));
    return index;
}

} // namespace quorvane
