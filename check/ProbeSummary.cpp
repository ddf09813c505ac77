/*
 * Turns probe results into report text. ReasonPhrase finds a standard phrase by binary search over
 * a table sorted by code. StatusSummary builds "code phrase: why", or a failure message when no
 * response came. RedirectTarget decides whether the final address really differs from the one
 * requested, and ReasonLine and DescribeProbe join these into one or two lines. FetchFailureOf
 * recasts a page reader's failed fetch as a probe result, so that it is described the same way.
 */
#include "check/ProbeSummary.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace quorvane {

namespace {

// Reason phrases of the registered HTTP status codes, by code.
constexpr std::pair<unsigned, std::string_view> kReasonPhrases[] = {
    {100, "Continue"},
    {101, "Switching Protocols"},
    {200, "OK"},
    {201, "Created"},
    {202, "Accepted"},
    {203, "Non-Authoritative Information"},
    {204, "No Content"},
    {205, "Reset Content"},
    {206, "Partial Content"},
    {300, "Multiple Choices"},
    {301, "Moved Permanently"},
    {302, "Found"},
    {303, "See Other"},
    {304, "Not Modified"},
    {305, "Use Proxy"},
    {307, "Temporary Redirect"},
    {308, "Permanent Redirect"},
    {400, "Bad Request"},
    {401, "Unauthorized"},
    {402, "Payment Required"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {406, "Not Acceptable"},
    {407, "Proxy Authentication Required"},
    {408, "Request Timeout"},
    {409, "Conflict"},
    {410, "Gone"},
    {411, "Length Required"},
    {412, "Precondition Failed"},
    {413, "Content Too Large"},
    {414, "URI Too Long"},
    {415, "Unsupported Media Type"},
    {416, "Range Not Satisfiable"},
    {417, "Expectation Failed"},
    {421, "Misdirected Request"},
    {422, "Unprocessable Content"},
    {425, "Too Early"},
    {426, "Upgrade Required"},
    {428, "Precondition Required"},
    {429, "Too Many Requests"},
    {431, "Request Header Fields Too Large"},
    {451, "Unavailable For Legal Reasons"},
    {500, "Internal Server Error"},
    {501, "Not Implemented"},
    {502, "Bad Gateway"},
    {503, "Service Unavailable"},
    {504, "Gateway Timeout"},
    {505, "HTTP Version Not Supported"},
    {506, "Variant Also Negotiates"},
    {507, "Insufficient Storage"},
    {508, "Loop Detected"},
    {511, "Network Authentication Required"},
};

// A server's own reason phrase, shown only when it is plain printable text.
bool IsPlainText(std::string_view text)
{
    // An empty phrase fails here. Only bytes 0x20 to 0x7E pass, so a tab, a control character or
    // any non-ASCII byte rejects the whole phrase.
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

} // namespace

std::string_view ReasonPhrase(unsigned status)
{
    // lower_bound needs kReasonPhrases sorted by code and returns the first entry not below
    // status; the next line checks for an exact match. Example: 306 lands on 307, does not match,
    // and gives an empty phrase.
    const auto* found = std::lower_bound(std::begin(kReasonPhrases),
                                         std::end(kReasonPhrases),
                                         status,
                                         [](const auto& entry, unsigned code) { return entry.first < code; });
    return found != std::end(kReasonPhrases) && found->first == status ? found->second : std::string_view();
}

ProbeResult FetchFailureOf(const PageReader& reader)
{
    ProbeResult failure;
    // A status that let the page through but still failed the fetch (a body cut short) is no reason.
    failure.status = reader.statusCode >= 400 ? reader.statusCode : 0;
    // The final address is set only when the fetch moved, so RedirectTarget otherwise sees no
    // redirect.
    if (reader.finalAddress != reader.address) {
        failure.finalAddress = reader.finalAddress;
    }
    if (failure.status == 0) {
        // The reader's status text is preferred over its error text whenever it is non-empty.
        failure.error = reader.statusText.empty() ? reader.errorText : reader.statusText;
    }
    return failure;
}

std::string StatusSummary(const ProbeResult& probe)
{
    // Status 0 means no response came.
    if (probe.status == 0) {
        if (!probe.error.empty()) {
            return probe.error;
        }
        // A local file is judged without any request, and says why itself.
        return probe.why.empty() ? std::string("The request failed") : probe.why;
    }
    std::string text = std::to_string(probe.status);
    std::string_view phrase = ReasonPhrase(probe.status);
    // The server's own phrase is used only for codes the table lacks. Example: 299 with "Custom"
    // gives "299 Custom", but 404 with "Nope" still gives "404 Not Found".
    if (phrase.empty() && IsPlainText(probe.reason)) {
        phrase = probe.reason;
    }
    if (!phrase.empty()) {
        text += ' ';
        text += phrase;
    }
    if (!probe.why.empty()) {
        text += ": ";
        text += probe.why;
    }
    return text;
}

std::string_view RedirectTarget(std::string_view address, const ProbeResult& probe)
{
    // libcurl writes an address without a path with a trailing slash; that is no redirect.
    const std::string_view target = probe.finalAddress;
    const bool sameAddress = target == address || (target.size() == address.size() + 1 &&
                                                   target.starts_with(address) && target.back() == '/');
    return sameAddress ? std::string_view() : target;
}

std::string ReasonLine(std::string_view address, const ProbeResult& probe)
{
    std::string text = StatusSummary(probe);
    if (const std::string_view target = RedirectTarget(address, probe); !target.empty()) {
        text += " → ";
        text += target;
    }
    return text;
}

std::string DescribeProbe(std::string_view address, const ProbeResult& probe)
{
    // The "No response: " prefix is added only when status is 0.
    std::string text = probe.status == 0 ? "No response: " + StatusSummary(probe) : StatusSummary(probe);
    if (const std::string_view target = RedirectTarget(address, probe); !target.empty()) {
        text += "\nRedirected to ";
        text += target;
    }
    return text;
}

} // namespace quorvane
