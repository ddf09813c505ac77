#include "reader/HashIndex.h"

#include <algorithm>
#include <utility>

namespace quorvane {

namespace {

constexpr std::size_t kInitialSlots = 64;

} // namespace

void HashIndex::Insert(std::size_t hash, std::size_t position)
{
    // At most three slots in four are used: probe runs stay short, and the table small enough to
    // stay in the processor's caches longer.
    if ((m_count + 1) * 4 > m_slots.size() * 3) {
        std::vector<Slot> old =
            std::exchange(m_slots, std::vector<Slot>(std::max(kInitialSlots, m_slots.size() * 2)));
        for (const Slot& slot : old) {
            if (slot.positionPlusOne != 0) {
                Place(slot.tag, slot.positionPlusOne);
            }
        }
    }
    Place(TagOf(hash), static_cast<std::uint32_t>(position + 1));
    ++m_count;
}

void HashIndex::Place(std::uint32_t tag, std::uint32_t positionPlusOne)
{
    const std::size_t mask = m_slots.size() - 1;
    std::size_t slot = tag & mask;
    while (m_slots[slot].positionPlusOne != 0) {
        slot = (slot + 1) & mask;
    }
    m_slots[slot] = Slot{tag, positionPlusOne};
}

} // namespace quorvane
