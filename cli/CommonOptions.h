#pragma once

#include "http/ProbeEngine.h"
#include "net/RequestOptions.h"

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
}

namespace quorvane::cli {

// Options that several subcommands take, declared once so that they read the same everywhere.

// --format text|json
void AddFormatOption(CLI::App& command, std::string& format);
// --max-links N: the most distinct addresses listed from one page
void AddMaxLinksOption(CLI::App& command, std::size_t& maxLinks);
// --timeout SECONDS (positive; fractions allowed)
void AddTimeoutOption(CLI::App& command, double& seconds);
// ADDRESS, the page to read: required, and a usage error when it is blank.
void AddPageAddressArgument(CLI::App& command, std::string& address, const std::string& description);
// The request options for a --timeout value (connect, idle and total limits); the defaults when it is 0,
// as when it was not given.
[[nodiscard]] RequestOptions RequestOptionsFor(double timeoutSeconds);

// How requests are made and probes judged, repeated and paced, as given on the command line.
struct RequestArguments
{
    // For the site being checked.
    std::vector<std::string> headers;
    // For every server.
    std::vector<std::string> headersForAll;
    std::string userAgent;
    bool insecure = false;
    int maxRedirects = RequestOptions().maxRedirects;
    std::string accept;
    int retries = 0;
    double retryWaitSeconds = 1;
    int hostConcurrency = kMaxConnectionsPerHost;
    double hostIntervalSeconds = 0;
};

// --header, --header-all, --user-agent, --insecure, --max-redirects, --accept, --retries, --retry-wait,
// --host-concurrency and --host-interval; each value is checked as it is parsed.
void AddRequestOptions(CLI::App& command, RequestArguments& arguments);
// Sets the request options and the probe policy from the arguments, and warns on `err`, once,
// when TLS certificates go unverified.
void ApplyRequestArguments(const RequestArguments& arguments,
                           RequestOptions& request,
                           ProbePolicy& policy,
                           std::ostream& err);
// The statuses of an --accept list such as "200..299,403"; empty, with `error` saying why, when
// the list is malformed.
[[nodiscard]] std::optional<AcceptedStatuses> ParseStatusList(std::string_view text, std::string& error);

} // namespace quorvane::cli
