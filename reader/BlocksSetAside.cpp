#include "reader/BlocksSetAside.h"

#include "reader/TextScan.h"

#include <cstring>

namespace quorvane {

BlocksSetAside::BlocksSetAside(std::string& text,
                               std::size_t length,
                               std::string_view startMarker,
                               std::string_view endMarker)
    : m_text(text)
    , m_length(length)
{
    char* const data = m_text.data();
    // Each run moves as soon as it is found, while its bytes are still in the processor's caches;
    // the block before it is saved first, as the run may move over it.
    std::size_t gapStart = 0;
    ForEachKeptRun({data, m_length}, startMarker, endMarker, [&](std::size_t from, std::size_t count) {
        m_removed.append(data + gapStart, from - gapStart);
        gapStart = from + count;
        if (count == 0) {
            return;
        }
        m_runs.push_back({from, count});
        if (from != m_kept) {
            std::memmove(data + m_kept, data + from, count);
        }
        m_kept += count;
    });
    m_removed.append(data + gapStart, m_length - gapStart);
}

BlocksSetAside::~BlocksSetAside()
{
    char* const data = m_text.data();
    // From the end back, each run returns to its place and the block after it follows: the place
    // is never held by an earlier run, which all lie before the run's own new place.
    std::size_t at = m_kept;
    std::size_t blocksLeft = m_removed.size();
    std::size_t blockEnd = m_length;
    const auto restoreBlock = [&](std::size_t blockStart) {
        const std::size_t size = blockEnd - blockStart;
        blocksLeft -= size;
        std::memcpy(data + blockStart, m_removed.data() + blocksLeft, size);
    };
    for (auto run = m_runs.rbegin(); run != m_runs.rend(); ++run) {
        restoreBlock(run->from + run->count);
        at -= run->count;
        if (at != run->from) {
            std::memmove(data + run->from, data + at, run->count);
        }
        blockEnd = run->from;
    }
    restoreBlock(0);
}

} // namespace quorvane
