/*
 * Keeps LinkList's entries and hash index in step: each value is hashed and looked up, and only
 * when absent is it stored in the arena and indexed by its position.
 */
#include "reader/LinkList.h"

#include <functional>

namespace quorvane {

namespace {

std::size_t HashOf(std::string_view value)
{
    return std::hash<std::string_view>{}(value);
}

} // namespace

LinkList::LinkList(const LinkList& other)
{
    // Rebuilds by re-adding each entry, so the copy stores the bytes in its own arena and index,
    // not pointers into other's.
    for (const std::string_view entry : other) {
        AddIfAbsent(entry);
    }
}

LinkList& LinkList::operator=(const LinkList& other)
{
    if (this != &other) {
        // Builds the copy first, so a throw while copying leaves this list as it was.
        LinkList copy(other);
        *this = std::move(copy);
    }
    return *this;
}

std::size_t LinkList::Find(std::size_t hash, std::string_view value) const
{
    return m_index.Find(hash, [this, value](std::size_t position) { return (*this)[position] == value; });
}

bool LinkList::AddIfAbsent(std::string_view value)
{
    const std::size_t hash = HashOf(value);
    if (Find(hash, value) != HashIndex::kAbsent) {
        return false;
    }
    m_entries.push_back(m_text.Store(value));
    // The position is the entry just pushed, so Insert must follow push_back.
    m_index.Insert(hash, m_entries.size() - 1);
    return true;
}

std::ptrdiff_t LinkList::IndexOf(std::string_view value) const
{
    const std::size_t position = Find(HashOf(value), value);
    return position == HashIndex::kAbsent ? -1 : static_cast<std::ptrdiff_t>(position);
}

std::vector<std::string> LinkList::Entries() const
{
    return {begin(), end()};
}

} // namespace quorvane
