#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorvane {

// What a probe says of its address.
enum class Verdict
{
    Alive,
    Broken,
    // The server refused the automated request; the address itself may well be fine.
    Blocked,
    // A redirect led to an address that the check keeps out, and it was not followed.
    Excluded,
};

// A verdict and, where the status alone does not say it, why.
struct Judgement
{
    Verdict verdict = Verdict::Broken;
    std::string why;
};

// The value of a header of the final response, by name.
using HeaderLookup = std::function<std::optional<std::string>(const std::string& name)>;

// Statuses from `first` to `last`, both included.
struct StatusRange
{
    unsigned first = 0;
    unsigned last = 0;
};

// The statuses a user counts as alive; empty keeps the rule's own: below 400.
using AcceptedStatuses = std::vector<StatusRange>;

// The liveness rule, for every probe: a final status below 400, or among `accepted` when that is
// given, is alive. A status that says that automated requests are refused (429, 999, or a bot
// wall's 403 or 503) is blocked; other answers, and no answer (status 0), are broken.
[[nodiscard]] Judgement
JudgeResponse(unsigned status, const HeaderLookup& header, const AcceptedStatuses& accepted = {});

// The part of the liveness rule that needs no headers.
[[nodiscard]] constexpr bool IsAliveStatus(unsigned status)
{
    return status >= 100 && status < 400;
}

} // namespace quorvane
