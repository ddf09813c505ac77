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
    ForEachKeptRun({data, m_length}, startMarker, endMarker, [this](std::size_t from, std::size_t count) {
        if (count != 0) {
            m_runs.push_back({from, count});
        }
    });
    // The blocks are saved before the kept runs move over them.
    std::size_t gapStart = 0;
    for (const Run& run : m_runs) {
        m_removed.append(data + gapStart, run.from - gapStart);
        gapStart = run.from + run.count;
    }
    m_removed.append(data + gapStart, m_length - gapStart);
    for (const Run& run : m_runs) {
        if (run.from != m_kept) {
            std::memmove(data + m_kept, data + run.from, run.count);
        }
        m_kept += run.count;
    }
}

BlocksSetAside::~BlocksSetAside()
{
    char* const data = m_text.data();
    // From the last run back: each moves to a higher place that no earlier run still occupies.
    std::size_t at = m_kept;
    for (auto run = m_runs.rbegin(); run != m_runs.rend(); ++run) {
        at -= run->count;
        if (at != run->from) {
            std::memmove(data + run->from, data + at, run->count);
        }
    }
    std::size_t gapStart = 0;
    std::size_t taken = 0;
    const auto restoreGap = [&](std::size_t gapEnd) {
        std::memcpy(data + gapStart, m_removed.data() + taken, gapEnd - gapStart);
        taken += gapEnd - gapStart;
    };
    for (const Run& run : m_runs) {
        restoreGap(run.from);
        gapStart = run.from + run.count;
    }
    restoreGap(m_length);
}

} // namespace quorvane
