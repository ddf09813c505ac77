/*
 * Judges a probe's final status as alive, blocked or broken, in a fixed order. The user's accepted
 * ranges, or the default rule below 400, decide first. Next come statuses and header marks that
 * show an automated request was refused. Everything else is broken, with a reason when the status
 * alone does not explain it.
 */
#include "http/Verdict.h"

#include "net/AsciiCase.h"

#include <algorithm>

namespace quorvane {

namespace {

// The mark a bot wall leaves on its 403 or 503, as "name: value"; empty when there is none.
std::string BotWallMark(unsigned status, const HeaderLookup& header)
{
    // A 429 or a 999 is judged by its status alone in JudgeResponse, so only these two statuses
    // are searched for header marks.
    if (status != 403 && status != 503) {
        return {};
    }
    if (const auto challenge = header("cf-mitigated"); challenge && EqualsNoCase(*challenge, "challenge")) {
        return "cf-mitigated: " + *challenge;
    }
    if (const auto action = header("x-amzn-waf-action")) {
        return "x-amzn-waf-action: " + *action;
    }
    // This server's mark counts only on a 403, so its 503 stays broken rather than blocked.
    if (const auto server = header("Server");
        status == 403 && server && StartsWithNoCase(*server, "AkamaiGHost")) {
        return "Server: " + *server;
    }
    return {};
}

} // namespace

Judgement JudgeResponse(unsigned status, const HeaderLookup& header, const AcceptedStatuses& accepted)
{
    const auto inRange = [status](const StatusRange& range) {
        return range.first <= status && status <= range.last;
    };
    // The check status != 0 stops a missing response from matching a user range that starts at 0.
    const bool isAccepted = accepted.empty()
                                ? IsAliveStatus(status)
                                : status != 0 && std::any_of(accepted.begin(), accepted.end(), inRange);
    // The user's word comes first: a 403 they accept is alive, whatever a bot wall says.
    if (isAccepted) {
        return {Verdict::Alive, {}};
    }
    if (status == 429) {
        return {Verdict::Blocked, "the server refused the check (it limits how often it may be asked)"};
    }
    if (status == 999) {
        return {Verdict::Blocked,
                "the server refused the check (it answers 999 to what it takes for a robot)"};
    }
    if (std::string mark = BotWallMark(status, header); !mark.empty()) {
        return {Verdict::Blocked, "the server refused the check (its bot wall answered: " + mark + ")"};
    }
    if (status == 401 || status == 403) {
        return {Verdict::Broken, "access was denied"};
    }
    // Reached when the user's ranges leave out a status below 400. With ranges {200, 299}, a 301
    // lands here: alive by the default rule, but broken by the user's.
    if (IsAliveStatus(status)) {
        return {Verdict::Broken, "the status is not among the accepted ones"};
    }
    return {Verdict::Broken, {}};
}

} // namespace quorvane
