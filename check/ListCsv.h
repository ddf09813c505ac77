#pragma once

#include "check/Row.h"

#include <span>
#include <string>
#include <string_view>

namespace quorvane {

// One row of the results list with what its probe told.
struct ListRecord
{
    std::string_view text;
    RowKind kind = RowKind::Address;
    ProbeState state = ProbeState::Pending;
    // The final status; 0 when no response came or nothing was requested.
    unsigned status = 0;
    // Why the row has its mark (the status summary), empty when nothing has told it yet.
    std::string_view reason;
    // Where a redirect led; empty when none did.
    std::string_view finalAddress;
};

// One CSV field, quoted only when it must be: when it holds a comma, a quote or a line break.
void AppendCsvField(std::string& out, std::string_view field);

// The results list as CSV: a header "address,kind,state,status,reason,final_address" and one
// record a row, marker rows included, CRLF line ends. Only address rows have a state; a row that
// was never answered has no status.
[[nodiscard]] std::string ListToCsv(std::span<const ListRecord> rows);

} // namespace quorvane
