#pragma once

#include "reader/HashIndex.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

// An ordered list of addresses without duplicates: entries are only appended, each distinct value
// once, in the order of its first addition. Equality is exact and case-sensitive.
class LinkList
{
public:
    // Appends `value` unless an equal entry exists; true when it was appended.
    bool AddIfAbsent(std::string value);
    // The index of the entry equal to `value`, or -1.
    [[nodiscard]] std::ptrdiff_t IndexOf(std::string_view value) const;

    [[nodiscard]] std::size_t Size() const { return m_entries.size(); }
    [[nodiscard]] bool IsEmpty() const { return m_entries.empty(); }
    [[nodiscard]] const std::string& operator[](std::size_t index) const { return m_entries[index]; }
    [[nodiscard]] const std::vector<std::string>& Entries() const { return m_entries; }
    [[nodiscard]] auto begin() const { return m_entries.begin(); }
    [[nodiscard]] auto end() const { return m_entries.end(); }

private:
    [[nodiscard]] std::size_t Find(std::size_t hash, std::string_view value) const;

    std::vector<std::string> m_entries;
    // Beside the ordered entries, so that the duplicate test stays constant-time on huge pages.
    HashIndex m_index;
};

} // namespace quorvane
