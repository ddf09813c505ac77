#pragma once

#include "check/ListImage.h"

#include <cstddef>
#include <string>

namespace quorvane {

struct ProbeResult;

// Where a check writes its results list. Write-only: the job keeps its own copy of the rows it
// wrote. Called on the check's worker thread; implementations must not block on another thread.
class ResultsSink
{
public:
    virtual ~ResultsSink() = default;

    virtual void RemoveAllRows() = 0;
    virtual void AppendRow(const std::string& text, ListImage image) = 0;
    // The probe of row `row` has ended: `image` is Broken when it failed, Address when alive;
    // `probe` tells why (status, failure message, final address).
    virtual void SetRowImage(std::size_t row, ListImage image, const ProbeResult& probe) = 0;

    // Brackets the fetch and scan of the page, while the program is busy.
    virtual void BeginWaitCursor() {}
    virtual void EndWaitCursor() {}
};

} // namespace quorvane
