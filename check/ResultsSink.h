#pragma once

#include "check/Row.h"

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
    // Appends a row; an address row starts Pending.
    virtual void AppendRow(const std::string& text, RowKind kind) = 0;
    // The probe of address row `row` has ended in `state` (Alive, Broken or Blocked), or the row is
    // not requested (Excluded); `probe` tells why (status, failure message, final address). The
    // failure row is given Broken and why the page could not be fetched.
    virtual void SetRowState(std::size_t row, ProbeState state, const ProbeResult& probe) = 0;

    // Brackets the fetch and scan of the page, while the program is busy.
    virtual void BeginWaitCursor() {}
    virtual void EndWaitCursor() {}
};

} // namespace quorvane
