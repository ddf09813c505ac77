#include "reader/LinkList.h"

namespace quorvane {

bool LinkList::AddIfAbsent(std::string_view value)
{
    if (m_indexes.find(value) != m_indexes.end()) {
        return false;
    }
    m_entries.emplace_back(value);
    m_indexes.emplace(m_entries.back(), m_entries.size() - 1);
    return true;
}

std::ptrdiff_t LinkList::IndexOf(std::string_view value) const
{
    const auto entry = m_indexes.find(value);
    return entry == m_indexes.end() ? -1 : static_cast<std::ptrdiff_t>(entry->second);
}

} // namespace quorvane
