/*
 * Declares the command-line options that several subcommands share, each with a check that refuses
 * a bad value while parsing, and turns the parsed values into request options and a probe policy.
 * AddRequestOptions binds its options to a RequestArguments; once parsing is done,
 * ApplyRequestArguments copies them into RequestOptions and ProbePolicy. ParseStatusList serves
 * both steps: as the --accept check and again when the list is applied.
 */
#include "cli/CommonOptions.h"

#include "cli/OptionChecks.h"
#include "net/Trim.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <ostream>

namespace quorvane::cli {

namespace {

// A status code of an --accept list: three digits, from 100 to 999.
std::optional<unsigned> ParseStatus(std::string_view text)
{
    unsigned value = 0;
    // from_chars takes no sign or blanks and must use the whole text, so "2xx", "+200" and "200 "
    // are refused, while "1000" parses but fails the range.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 100 || value > 999) {
        return std::nullopt;
    }
    return value;
}

std::chrono::milliseconds Milliseconds(double seconds)
{
    // Truncates toward zero: 0.0015 seconds gives 1 ms and 0.0004 gives 0.
    return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
}

// A request header as the user gives it: one "Name: value" line.
std::string HeaderLineCheck(const std::string& value)
{
    // A CLI11 check accepts with an empty string and refuses with the message it returns.
    return IsHeaderLine(value) ? std::string() : "\"" + value + "\" is not a header: expected 'Name: value'";
}

} // namespace

void AddFormatOption(CLI::App& command, std::string& format)
{
    // IsMember refuses any other word, so a given --format is one of these two.
    command.add_option("--format", format, "Output format")->check(CLI::IsMember({"text", "json"}));
}

void AddTimeoutOption(CLI::App& command, double& seconds)
{
    command.add_option("--timeout", seconds, "Seconds to wait for a connection or for data")
        ->check(PositiveSeconds());
}

void AddMaxLinksOption(CLI::App& command, std::size_t& maxLinks)
{
    command
        .add_option(
            "--max-links",
            maxLinks,
            "List at most N distinct addresses of the page, links and images together (default 1,000,000)")
        ->check(WholeNumber(1, 100'000'000));
}

void AddPageAddressArgument(CLI::App& command, std::string& address, const std::string& description)
{
    // Only a value made of blanks is refused; the address itself is kept untrimmed.
    command.add_option("ADDRESS", address, description)->required()->check([](const std::string& value) {
        return TrimBlanks(value).empty() ? std::string("the address is empty") : std::string();
    });
}

RequestOptions RequestOptionsFor(double timeoutSeconds)
{
    RequestOptions options;
    // Zero or less keeps the RequestOptions defaults; otherwise one value bounds connecting, each
    // silence and the whole request alike, so 2.5 gives 2500 ms for all three.
    if (timeoutSeconds > 0) {
        const std::chrono::milliseconds timeout(static_cast<long long>(timeoutSeconds * 1000));
        options.connectTimeout = timeout;
        options.idleTimeout = timeout;
        options.deadline = timeout;
    }
    return options;
}

void AddRequestOptions(CLI::App& command, RequestArguments& arguments)
{
    command
        .add_option("--header",
                    arguments.headers,
                    "Send this header, as 'Name: value', to the server of the address given (and, with "
                    "--recurse, to the crawl's scope), never to other servers nor on a redirect to one")
        // One value per --header, so that the address after it is not taken for a second one.
        ->allow_extra_args(false)
        ->check(HeaderLineCheck);
    command
        .add_option("--header-all",
                    arguments.headersForAll,
                    "Send this header, as 'Name: value', to every server, those that pages link to and "
                    "redirects lead to included: never a password or token")
        ->allow_extra_args(false)
        ->check(HeaderLineCheck);
    command.add_option("--user-agent", arguments.userAgent, "Identify requests with this text")
        ->check([](const std::string& value) {
            // The value is tested as the header line it becomes, so the same rule as for --header
            // refuses unprintable text.
            return IsHeaderLine("User-Agent: " + value) ? std::string()
                                                        : std::string("expected printable text");
        });
    command.add_flag("--insecure", arguments.insecure, "Do not verify TLS certificates");
    command
        .add_option("--max-redirects", arguments.maxRedirects, "Redirects to follow, at most (default 10)")
        ->check(WholeNumber(0, 100));
    command
        .add_option("--accept",
                    arguments.accept,
                    "Statuses that count as alive, such as 200..299,403 (default: below 400)")
        ->check([](const std::string& value) {
            std::string error;
            return ParseStatusList(value, error) ? std::string() : error;
        });
    command
        .add_option("--retries",
                    arguments.retries,
                    "Ask again up to N times after a reset, a time-out or a 502/503/504")
        ->check(WholeNumber(0, 20));
    command
        .add_option("--retry-wait",
                    arguments.retryWaitSeconds,
                    "Seconds before the first repeat; each next one waits twice as long (default 1)")
        ->check(CLI::Range(0.0, 3600.0));
    command
        .add_option(
            "--host-concurrency", arguments.hostConcurrency, "Requests to one server at once (default 8)")
        ->check(WholeNumber(1, 256));
    command
        .add_option("--host-interval",
                    arguments.hostIntervalSeconds,
                    "Least seconds between the starts of two requests to one server (default 0)")
        ->check(CLI::Range(0.0, 3600.0));
}

void ApplyRequestArguments(const RequestArguments& arguments,
                           RequestOptions& request,
                           ProbePolicy& policy,
                           std::ostream& err)
{
    // Command-line headers go after any the request already has.
    request.headers.insert(request.headers.end(), arguments.headers.begin(), arguments.headers.end());
    request.headersForAll.insert(
        request.headersForAll.end(), arguments.headersForAll.begin(), arguments.headersForAll.end());
    // An empty --user-agent keeps the request's agent as it was.
    if (!arguments.userAgent.empty()) {
        request.agent = arguments.userAgent;
    }
    request.insecure = arguments.insecure;
    if (arguments.insecure) {
        err << "quorvane-cli: warning: TLS certificates are not verified\n";
    }
    request.maxRedirects = arguments.maxRedirects;
    std::string error;
    // An empty --accept and a malformed one (already refused while parsing) both give an empty
    // list.
    policy.accept = ParseStatusList(arguments.accept, error).value_or(AcceptedStatuses());
    policy.retry.retries = arguments.retries;
    policy.retry.wait = Milliseconds(arguments.retryWaitSeconds);
    policy.hostConcurrency = arguments.hostConcurrency;
    policy.hostInterval = Milliseconds(arguments.hostIntervalSeconds);
}

std::optional<AcceptedStatuses> ParseStatusList(std::string_view text, std::string& error)
{
    AcceptedStatuses statuses;
    // Blank text is an empty list, not an error.
    if (TrimBlanks(text).empty()) {
        return statuses;
    }
    while (true) {
        const auto comma = text.find(',');
        // Blanks are trimmed around an item but not around "..": " 200..299 " is taken, "200 ..
        // 299" is refused.
        const std::string_view item = TrimBlanks(text.substr(0, comma));
        const auto dots = item.find("..");
        const auto first = ParseStatus(item.substr(0, dots));
        // A single status is a range from itself to itself: "403" gives {403, 403}.
        const auto last = dots == std::string_view::npos ? first : ParseStatus(item.substr(dots + 2));
        if (!first || !last) {
            error = "\"" + std::string(item) +
                    "\" is not a status from 100 to 999, or a range of them such as 200..299";
            return std::nullopt;
        }
        if (*last < *first) {
            error = "the range " + std::string(item) + " ends before it begins";
            return std::nullopt;
        }
        statuses.push_back({*first, *last});
        // A trailing comma leaves an empty item, which ParseStatus refuses, so "200," is an error.
        if (comma == std::string_view::npos) {
            return statuses;
        }
        // For "200..299,403" the first pass adds {200, 299}, then the text is "403", which has no
        // comma and ends the list with {403, 403}.
        text.remove_prefix(comma + 1);
    }
}

} // namespace quorvane::cli
