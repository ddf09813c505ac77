#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace quorvane {

// An index from hashes to positions in a sequence that its owner keeps, for duplicate tests on
// hundreds of thousands of values: open addressing in one array of 8-byte slots, so that a lookup
// touches one slot and, only when 32 bits of the hashes match, the entry itself. Copies and moves
// with its owner.
class HashIndex
{
public:
    static constexpr std::size_t kAbsent = static_cast<std::size_t>(-1);
    // The largest position the index can hold.
    static constexpr std::size_t kMaxPosition = std::numeric_limits<std::uint32_t>::max() - 1;

    // The position whose entry `isEqual(position)` says equals the value of `hash`, or kAbsent.
    template <class IsEqual> [[nodiscard]] std::size_t Find(std::size_t hash, IsEqual isEqual) const
    {
        if (m_slots.empty()) {
            return kAbsent;
        }
        const std::uint32_t tag = TagOf(hash);
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t slot = tag & mask;; slot = (slot + 1) & mask) {
            const Slot& candidate = m_slots[slot];
            if (candidate.positionPlusOne == 0) {
                return kAbsent;
            }
            if (candidate.tag == tag && isEqual(candidate.positionPlusOne - 1)) {
                return candidate.positionPlusOne - 1;
            }
        }
    }

    // Records `position` (at most kMaxPosition) under `hash`; the caller has found no equal entry.
    void Insert(std::size_t hash, std::size_t position);

private:
    struct Slot
    {
        // The hash folded to 32 bits; its low bits are also the slot where the lookup starts.
        std::uint32_t tag = 0;
        // 0 marks a free slot.
        std::uint32_t positionPlusOne = 0;
    };

    [[nodiscard]] static std::uint32_t TagOf(std::size_t hash)
    {
        return static_cast<std::uint32_t>(hash ^ (static_cast<std::uint64_t>(hash) >> 32));
    }

    void Place(std::uint32_t tag, std::uint32_t positionPlusOne);

    std::vector<Slot> m_slots;
    std::size_t m_count = 0;
};

} // namespace quorvane
