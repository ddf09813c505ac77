#pragma once

#include "check/CountText.h"
#include "check/Row.h"
#include "cli/CollectingSink.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace quorvane::cli {

// How many address rows a check listed, and how many ended in each state.
struct StateTally
{
    std::size_t addresses = 0;
    std::size_t ok = 0;
    std::size_t broken = 0;
    std::size_t blocked = 0;
    std::size_t excluded = 0;
};

// Counts the address rows by state.
[[nodiscard]] StateTally TallyStates(std::span<const CollectingSink::Row> rows);

// The line that ends a check on a terminal:
// "1,100 addresses: 1,000 ok, 90 broken, 10 blocked, 0 excluded in 0.4 s".
[[nodiscard]] std::string SummaryLine(const StateTally& tally, double seconds, bool colour);

// `text` in the terminal colour of a state, or as it is when `colour` is off or the state has none.
[[nodiscard]] std::string Painted(std::string_view text, ProbeState state, bool colour);

} // namespace quorvane::cli
