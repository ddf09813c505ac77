/*
 * Table-driven tests for three rule objects that watch one transfer: TimeLimits tracks a connect
 * limit, an idle limit and a whole-request deadline across the hops of a request, MinimumRate
 * demands a byte floor for each stretch of body, and ResendRule decides whether an unanswered
 * request may go out again. Each test replays a list of timed steps, made by small factory
 * functions, into a fresh object and checks its answers at chosen moments. All times are
 * milliseconds after a request that began at the steady clock's epoch, so the table numbers read
 * directly as offsets.
 */
#include "net/MinimumRate.h"
#include "net/ResendRule.h"
#include "net/TimeLimits.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace quorvane {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// A moment `ms` milliseconds into a request that began at the epoch.
Clock::time_point At(long long ms)
{
    return Clock::time_point{} + milliseconds(ms);
}

// Durations below two minutes read in seconds without trailing zeros (1250 → 1.25, 2005 → 2.005)
// and a single second is singular; from 120 000 ms only whole minutes switch to minutes, so 150
// 000 ms stays 150 seconds.
TEST(TransferRules, DurationsReadAsFailureMessagesNameThem)
{
    struct Case
    {
        long long ms;
        const char* text;
    };
    const Case cases[] = {
        {0, "0 seconds"},
        {300, "0.3 seconds"},
        {1000, "1 second"},
        {1250, "1.25 seconds"},
        {2005, "2.005 seconds"},
        {30'000, "30 seconds"},
        {60'000, "60 seconds"},
        {90'000, "90 seconds"},
        {120'000, "2 minutes"},
        {150'000, "150 seconds"},
        {600'000, "10 minutes"},
    };
    for (const auto& c : cases) {
        // Streaming the millisecond count names the row that failed.
        EXPECT_EQ(DurationText(milliseconds(c.ms)), c.text) << c.ms;
    }
}

namespace limits {

enum class Event
{
    Hop,
    Connect,
    Heard,
};

// One event at `at` ms; the steps of a row are replayed in order before the questions are asked.
struct Step
{
    Event event;
    long long at;
};

Step Hop(long long at)
{
    return {Event::Hop, at};
}
Step Connect(long long at)
{
    return {Event::Connect, at};
}
Step Heard(long long at)
{
    return {Event::Heard, at};
}

// The rows pin the rules down: silence counts against the idle limit only after Connected, and
// Heard restarts it (350 + 300 = 650, past 600); the deadline is inclusive, so 5000 passes and
// 5001 fails; when both struck, the deadline's message wins. HopLimit is what is left of the
// deadline when the hop starts (5000 − 2000 = 3000), but never below 1 ms. TimedOutMessage names
// the connect limit only while unconnected and while more than the connect limit remains, so a hop
// at 4000 that leaves exactly 1000 names the deadline.
TEST(TransferRules, TheLimitThatStruckIsNamed)
{
    struct Case
    {
        const char* name;
        long long connectMs;
        long long idleMs;
        long long deadlineMs;
        std::vector<Step> steps; // after the request began at 0
        long long now;
        const char* overrun; // "": none has struck
        const char* timedOut;
        long long hopLimitMs;
    };
    // The durations inside these messages come from DurationText of the limits.
    const char* const connectOne = "No connection with the server within 1 second";
    const char* const tookFive = "The request took longer than 5 seconds";
    const Case cases[] = {
        {"waiting for a connection", 1000, 300, 5000, {Hop(0)}, 900, "", connectOne, 5000},
        {"a silence before the connection is the connect limit's",
         10'000,
         300,
         30'000,
         {Hop(0)},
         2000,
         "",
         "No connection with the server within 10 seconds",
         30'000},
        {"the deadline itself is not past it", 1000, 300, 5000, {Hop(0)}, 5000, "", connectOne, 5000},
        {"the deadline passes while connecting", 1000, 300, 5000, {Hop(0)}, 5001, tookFive, connectOne, 5000},
        {"silent past the idle limit once connected",
         1000,
         300,
         5000,
         {Hop(0), Connect(100)},
         401,
         "The server sent nothing for 0.3 seconds",
         tookFive,
         5000},
        {"what the server sends restarts the idle limit",
         1000,
         300,
         5000,
         {Hop(0), Connect(100), Heard(350)},
         600,
         "",
         tookFive,
         5000},
        {"the deadline speaks first when both struck",
         1000,
         300,
         1000,
         {Hop(0), Connect(100)},
         1500,
         "The request took longer than 1 second",
         "The request took longer than 1 second",
         1000},
        {"a redirect connects anew",
         1000,
         300,
         5000,
         {Hop(0), Connect(100), Hop(2000)},
         2900,
         "",
         connectOne,
         3000},
        {"a hop whose connect limit ends with the deadline",
         1000,
         300,
         5000,
         {Hop(0), Connect(100), Hop(4000)},
         4900,
         "",
         tookFive,
         1000},
        {"a hop begun past the deadline still hands libcurl 1 ms",
         1000,
         300,
         5000,
         {Hop(0), Hop(6000)},
         6000,
         tookFive,
         tookFive,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Limits are given as connect, idle, deadline; Begin marks the start from which the
        // deadline counts, before any hop.
        TimeLimits timeLimits(milliseconds(c.connectMs), milliseconds(c.idleMs), milliseconds(c.deadlineMs));
        timeLimits.Begin(At(0));
        for (const Step& step : c.steps) {
            switch (step.event) {
            case Event::Hop:
                timeLimits.StartHop(At(step.at));
                break;
            case Event::Connect:
                timeLimits.Connected(At(step.at));
                break;
            case Event::Heard:
                timeLimits.Heard(At(step.at));
                break;
            }
        }
        // value_or maps an absent overrun to the table's empty marker.
        EXPECT_EQ(timeLimits.Overrun(At(c.now)).value_or(""), c.overrun);
        EXPECT_EQ(timeLimits.TimedOutMessage(), c.timedOut);
        // Read after the last step, so it reflects the latest StartHop.
        EXPECT_EQ(timeLimits.HopLimit(), milliseconds(c.hopLimitMs));
    }
}

} // namespace limits

namespace rate {

enum class Event
{
    Body,
    Check,
    NextHop,
};

// `bytes` is used only by Body steps and `failure` only by Check steps.
struct Step
{
    Event event;
    long long at;
    std::size_t bytes;
    const char* failure; // of a check; "": it passes
};

Step Body(long long at, std::size_t bytes)
{
    return {Event::Body, at, bytes, ""};
}
Step Check(long long at, const char* failure = "")
{
    return {Event::Check, at, 0, failure};
}
Step NextHop()
{
    return {Event::NextHop, 0, 0, ""};
}

// A check can fail only once a stretch has run its full length, counted from the body's first byte
// or from the check that last passed; the share it needs is the floor times the time actually run,
// so 1000 bytes by 1500 ms fall short of the 1500 needed, while 600 + 400 by 1000 ms pass. With a
// floor of 0, or before any body, or after Restart, checks pass and silence is left to the idle
// limit.
TEST(TransferRules, EachStretchOfABodyMustBringItsShare)
{
    struct Case
    {
        const char* name;
        std::size_t bytesPerSecond;
        long long stretchMs;
        std::vector<Step> steps;
    };
    const char* const slow = "The server sent less than 1000 bytes a second for 1 second";
    const Case cases[] = {
        {"no floor", 0, 1000, {Body(0, 1), Check(5000)}},
        {"before the body the idle limit speaks", 1000, 1000, {Check(5000)}},
        {"a stretch that has not run its length", 1000, 1000, {Body(0, 10), Check(999)}},
        {"a stretch that brought too little", 1000, 1000, {Body(0, 10), Check(1000, slow)}},
        {"a stretch that brought enough", 1000, 1000, {Body(0, 600), Body(500, 400), Check(1000)}},
        {"the share grows with the time the stretch ran", 1000, 1000, {Body(0, 1000), Check(1500, slow)}},
        {"a stretch that passed makes way for the next",
         1000,
         1000,
         {Body(0, 1000), Check(1000), Body(1500, 100), Check(1999), Check(2000, slow)}},
        {"the first stretch runs from the body's first byte",
         1000,
         1000,
         {Body(3000, 10), Check(3999), Check(4000, slow)}},
        {"a new hop waits for its own body", 1000, 1000, {Body(0, 10), NextHop(), Check(5000)}},
        {"the message names the floor and the stretch",
         50,
         300,
         {Body(0, 1), Check(300, "The server sent less than 50 bytes a second for 0.3 seconds")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The floor in bytes per second, then the length of a stretch.
        MinimumRate minimumRate(c.bytesPerSecond, milliseconds(c.stretchMs));
        for (const Step& step : c.steps) {
            switch (step.event) {
            case Event::Body:
                minimumRate.Received(At(step.at), step.bytes);
                break;
            case Event::Check:
                // The `at` suffix tells which check of a row differed.
                EXPECT_EQ(minimumRate.Check(At(step.at)).value_or(""), step.failure) << "at " << step.at;
                break;
            case Event::NextHop:
                minimumRate.Restart();
                break;
            }
        }
    }
}

} // namespace rate

namespace resend {

using Verdict = ResendRule::Verdict;

enum class Event
{
    Hop,
    NewConnection,
    Send,
    Take,
    Sent,
};

// `verdict` is read only for Send steps, `answer` only for Take and Sent steps.
struct Step
{
    Event event;
    long long at;
    Verdict verdict; // of a send
    bool answer;     // of a take or the question whether the hop has sent
};

Step Hop()
{
    return {Event::Hop, 0, Verdict::Send, false};
}
Step NewConnection()
{
    return {Event::NewConnection, 0, Verdict::Send, false};
}
Step Send(long long at, Verdict verdict)
{
    return {Event::Send, at, verdict, false};
}
Step Take(bool answer)
{
    return {Event::Take, 0, Verdict::Send, answer};
}
Step Sent(bool answer)
{
    return {Event::Sent, 0, Verdict::Send, answer};
}

// Send times count from the hop's first send: without NewConnection, a second send up to 1000 ms
// later earns ResendFresh and one at 1001 ms earns GiveUp. After NewConnection a second send is
// libcurl's own and passes as Send, and a third send in a hop gets GiveUp. TakeFreshResend answers
// true once per transfer, so a later hop's quick second send gets GiveUp; Sent tells whether the
// current hop has sent and resets with StartHop.
TEST(TransferRules, AnUnansweredRequestGoesOutAgainOnceOnAFreshConnection)
{
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"a first send goes",
         {Hop(), Sent(false), Send(0, Verdict::Send), Sent(true), Take(false), Hop(), Sent(false)}},
        {"a pooled connection that died at once",
         {Hop(), Send(0, Verdict::Send), Send(100, Verdict::ResendFresh), Take(true), Take(false)}},
        {"a connection that died within a second was stale in the pool",
         {Hop(), Send(0, Verdict::Send), Send(1000, Verdict::ResendFresh)}},
        {"a server that held the request a while has answered",
         {Hop(), Send(0, Verdict::Send), Send(1001, Verdict::GiveUp), Take(false)}},
        {"libcurl re-sends on a connection it opened",
         {Hop(), Send(0, Verdict::Send), NewConnection(), Send(100, Verdict::Send)}},
        {"never a third send",
         {Hop(),
          Send(0, Verdict::Send),
          NewConnection(),
          Send(100, Verdict::Send),
          Send(200, Verdict::GiveUp)}},
        {"the fresh re-send is the transfer's only one, redirects included",
         {Hop(),
          Send(0, Verdict::Send),
          Send(100, Verdict::ResendFresh),
          Take(true),
          Hop(),
          NewConnection(),
          Send(150, Verdict::Send),
          Hop(),
          Send(2000, Verdict::Send),
          Send(2100, Verdict::GiveUp)}},
        {"a redirect's hop counts its own sends",
         {Hop(), Send(0, Verdict::Send), Hop(), Send(5000, Verdict::Send), Send(5100, Verdict::ResendFresh)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh rule per row, so the once-per-transfer allowance does not carry over between
        // rows.
        ResendRule rule;
        int index = 0;
        for (const Step& step : c.steps) {
            // The step number in the trace locates the failing call within a long row.
            SCOPED_TRACE("step " + std::to_string(index++));
            switch (step.event) {
            case Event::Hop:
                rule.StartHop();
                break;
            case Event::NewConnection:
                rule.NewConnection();
                break;
            case Event::Send:
                EXPECT_EQ(rule.JudgeSend(At(step.at)), step.verdict);
                break;
            case Event::Take:
                EXPECT_EQ(rule.TakeFreshResend(), step.answer);
                break;
            case Event::Sent:
                EXPECT_EQ(rule.Sent(), step.answer);
                break;
            }
        }
    }
}

} // namespace resend

} // namespace
} // namespace quorvane
