#pragma once

#include "reader/HashIndex.h"
#include "reader/TextArena.h"

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

// An ordered list of addresses without duplicates: entries are only appended, each distinct value
// once, in the order of its first addition. Equality is exact and case-sensitive.
class LinkList
{
public:
    LinkList() = default;
    LinkList(const LinkList& other);
    LinkList& operator=(const LinkList& other);
    LinkList(LinkList&&) noexcept = default;
    LinkList& operator=(LinkList&&) noexcept = default;
    ~LinkList() = default;

    // Appends `value` unless an equal entry exists; true when it was appended.
    bool AddIfAbsent(std::string_view value);
    // The index of the entry equal to `value`, or -1.
    [[nodiscard]] std::ptrdiff_t IndexOf(std::string_view value) const;

    [[nodiscard]] std::size_t Size() const { return m_entries.size(); }
    [[nodiscard]] bool IsEmpty() const { return m_entries.empty(); }
    // Goes through the entries in order, as views that stay valid as long as the list.
    class Iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        Iterator() = default;
        explicit Iterator(std::vector<const char*>::const_iterator at)
            : m_at(at)
        {}
        [[nodiscard]] std::string_view operator*() const { return TextArena::TextAt(*m_at); }
        Iterator& operator++()
        {
            ++m_at;
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator before = *this;
            ++m_at;
            return before;
        }
        [[nodiscard]] bool operator==(const Iterator& other) const = default;

    private:
        std::vector<const char*>::const_iterator m_at;
    };

    // Views that stay valid as long as the list.
    [[nodiscard]] std::string_view operator[](std::size_t index) const
    {
        return TextArena::TextAt(m_entries[index]);
    }
    [[nodiscard]] Iterator begin() const { return Iterator(m_entries.begin()); }
    [[nodiscard]] Iterator end() const { return Iterator(m_entries.end()); }
    // A copy of the entries, in order.
    [[nodiscard]] std::vector<std::string> Entries() const;

private:
    [[nodiscard]] std::size_t Find(std::size_t hash, std::string_view value) const;

    // The entries' bytes, so that a huge page's addresses do not each take an allocation.
    TextArena m_text;
    // Where each entry is stored: one pointer each, half what a view takes.
    std::vector<const char*> m_entries;
    // Beside the ordered entries, so that the duplicate test stays constant-time on huge pages.
    // (Its limit of 2^32 - 1 positions is far beyond what memory holds of entries.)
    HashIndex m_index;
};

} // namespace quorvane
