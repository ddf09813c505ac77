#include "cli/CheckSummary.h"

#include <cstdio>

namespace quorvane::cli {

namespace {

// SGR codes; the terminal's own colours, so that they suit light and dark themes alike.
std::string_view ColourOf(ProbeState state)
{
    // No default: a new state must choose its colour here.
    switch (state) {
    case ProbeState::Pending:
        return "";
    case ProbeState::Alive:
        return "\x1b[32m";
    case ProbeState::Broken:
        return "\x1b[31m";
    case ProbeState::Blocked:
        return "\x1b[33m";
    case ProbeState::Excluded:
        return "\x1b[2m";
    }
    return "";
}

} // namespace

StateTally TallyStates(std::span<const CollectingSink::Row> rows)
{
    StateTally tally;
    for (const CollectingSink::Row& row : rows) {
        if (row.kind != RowKind::Address) {
            continue;
        }
        ++tally.addresses;
        // No default: a new state must be counted here.
        switch (row.state) {
        case ProbeState::Pending:
            break;
        case ProbeState::Alive:
            ++tally.ok;
            break;
        case ProbeState::Broken:
            ++tally.broken;
            break;
        case ProbeState::Blocked:
            ++tally.blocked;
            break;
        case ProbeState::Excluded:
            ++tally.excluded;
            break;
        }
    }
    return tally;
}

std::string Painted(std::string_view text, ProbeState state, bool colour)
{
    const std::string_view code = ColourOf(state);
    if (!colour || code.empty()) {
        return std::string(text);
    }
    return std::string(code) + std::string(text) + "\x1b[0m";
}

std::string SummaryLine(const StateTally& tally, double seconds, bool colour)
{
    // A state with nothing in it stays uncoloured, so that the eye goes to what happened.
    const auto part = [colour](std::size_t count, std::string_view word, ProbeState state) {
        return Painted(WithThousands(count) + " " + std::string(word), state, colour && count != 0);
    };
    char time[32];
    std::snprintf(time, sizeof time, "%.1f s", seconds);
    return WithThousands(tally.addresses) + (tally.addresses == 1 ? " address: " : " addresses: ") +
           part(tally.ok, "ok", ProbeState::Alive) + ", " + part(tally.broken, "broken", ProbeState::Broken) +
           ", " + part(tally.blocked, "blocked", ProbeState::Blocked) + ", " +
           part(tally.excluded, "excluded", ProbeState::Excluded) + " in " + time;
}

} // namespace quorvane::cli
