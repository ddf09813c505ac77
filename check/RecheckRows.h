#pragma once

#include "check/RunCheck.h"

#include <cstddef>
#include <stop_token>
#include <string>
#include <vector>

namespace quorvane {

class ResultsSink;

// An address row of a finished list, to be requested again where it stands.
struct RecheckRow
{
    std::size_t row = 0;
    std::string address;
};

// Requests the given rows again through the probe engine, with the check's options, and marks each
// row in place through the sink as its probe ends; each document is requested once. Rows that the
// filter keeps out are marked Excluded, as a check would. Writes no rows of its own. Returns when
// done or soon after `stop` is requested; a probe that the stop cut short marks nothing.
CheckOutcome RecheckRows(const std::vector<RecheckRow>& rows,
                         ResultsSink& sink,
                         const CheckOptions& options,
                         std::stop_token stop);

} // namespace quorvane
