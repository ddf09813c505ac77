#pragma once

#include <functional>
#include <optional>
#include <string>

namespace quorvane {

// What a probe says of its address.
enum class Verdict
{
    Alive,
    Broken,
    // The server refused the automated request; the address itself may well be fine.
    Blocked,
};

// A verdict and, where the status alone does not say it, why.
struct Judgement
{
    Verdict verdict = Verdict::Broken;
    std::string why;
};

// The value of a header of the final response, by name.
using HeaderLookup = std::function<std::optional<std::string>(const std::string& name)>;

// The liveness rule, for every probe: a final status below 400 is alive. A status that says that
// automated requests are refused (429, 999, or a bot wall's 403 or 503) is blocked; other answers,
// and no answer (status 0), are broken.
[[nodiscard]] Judgement JudgeResponse(unsigned status, const HeaderLookup& header);

// The part of the liveness rule that needs no headers.
[[nodiscard]] constexpr bool IsAliveStatus(unsigned status)
{
    return status >= 100 && status < 400;
}

} // namespace quorvane
