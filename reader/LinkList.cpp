#include "reader/LinkList.h"

#include <functional>
#include <utility>

namespace quorvane {

namespace {

std::size_t HashOf(std::string_view value)
{
    return std::hash<std::string_view>{}(value);
}

} // namespace

std::size_t LinkList::Find(std::size_t hash, std::string_view value) const
{
    return m_index.Find(hash, [this, value](std::size_t position) { return m_entries[position] == value; });
}

bool LinkList::AddIfAbsent(std::string value)
{
    const std::size_t hash = HashOf(value);
    if (Find(hash, value) != HashIndex::kAbsent) {
        return false;
    }
    m_entries.push_back(std::move(value));
    m_index.Insert(hash, m_entries.size() - 1);
    return true;
}

std::ptrdiff_t LinkList::IndexOf(std::string_view value) const
{
    const std::size_t position = Find(HashOf(value), value);
    return position == HashIndex::kAbsent ? -1 : static_cast<std::ptrdiff_t>(position);
}

} // namespace quorvane
