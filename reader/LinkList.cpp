#include "reader/LinkList.h"

namespace quorvane {

bool LinkList::AddIfAbsent(std::string value)
{
    const auto [entry, inserted] = m_indexes.try_emplace(std::move(value), m_entries.size());
    if (inserted) {
        m_entries.push_back(entry->first);
    }
    return inserted;
}

std::ptrdiff_t LinkList::IndexOf(std::string_view value) const
{
    const auto entry = m_indexes.find(std::string(value));
    return entry == m_indexes.end() ? -1 : static_cast<std::ptrdiff_t>(entry->second);
}

} // namespace quorvane
