#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvane {

// An index from hashes to positions in a sequence that its owner keeps, for duplicate tests on
// hundreds of thousands of values: open addressing in one array, so that a lookup touches one
// slot and, only when the hashes match, the entry itself. Copies and moves with its owner.
class HashIndex
{
public:
    static constexpr std::size_t kAbsent = static_cast<std::size_t>(-1);

    // The position whose entry `isEqual(position)` says equals the value of `hash`, or kAbsent.
    template <class IsEqual> [[nodiscard]] std::size_t Find(std::size_t hash, IsEqual isEqual) const
    {
        if (m_slots.empty()) {
            return kAbsent;
        }
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            const Slot& candidate = m_slots[slot];
            if (candidate.positionPlusOne == 0) {
                return kAbsent;
            }
            if (candidate.hash == hash && isEqual(candidate.positionPlusOne - 1)) {
                return candidate.positionPlusOne - 1;
            }
        }
    }

    // Records `position` under `hash`; the caller has found no equal entry.
    void Insert(std::size_t hash, std::size_t position);

    void Clear()
    {
        m_slots.clear();
        m_count = 0;
    }

private:
    struct Slot
    {
        std::size_t hash = 0;
        // 0 marks a free slot.
        std::size_t positionPlusOne = 0;
    };

    void Place(std::size_t hash, std::size_t positionPlusOne);

    std::vector<Slot> m_slots;
    std::size_t m_count = 0;
};

} // namespace quorvane
