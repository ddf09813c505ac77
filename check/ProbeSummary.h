#pragma once

#include "http/IsLinkAlive.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

namespace quorvane {

// Reason phrases of the registered HTTP status codes, by code.
inline constexpr std::pair<unsigned, std::string_view> kReasonPhrases[] = {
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

// The standard reason phrase of an HTTP status code, empty for codes without one.
inline std::string_view ReasonPhrase(unsigned status)
{
    const auto* found = std::lower_bound(std::begin(kReasonPhrases),
                                         std::end(kReasonPhrases),
                                         status,
                                         [](const auto& entry, unsigned code) { return entry.first < code; });
    return found != std::end(kReasonPhrases) && found->first == status ? found->second : std::string_view();
}

// Why a probed row has its mark, in one or two lines: the final status and its reason phrase, or
// the failure message when no response came; then the final address when the probe was redirected.
inline std::string DescribeProbe(std::string_view address, const ProbeResult& probe)
{
    std::string text;
    if (probe.status != 0) {
        text = std::to_string(probe.status);
        if (const std::string_view phrase = ReasonPhrase(probe.status); !phrase.empty()) {
            text += ' ';
            text += phrase;
        }
    } else {
        text = "No response: ";
        text += probe.error.empty() ? std::string_view("the request failed") : std::string_view(probe.error);
    }
    // libcurl writes an address without a path with a trailing slash; that is no redirect.
    const bool sameAddress = probe.finalAddress == address ||
                             (probe.finalAddress.size() == address.size() + 1 &&
                              probe.finalAddress.starts_with(address) && probe.finalAddress.back() == '/');
    if (!probe.finalAddress.empty() && !sameAddress) {
        text += "\nRedirected to ";
        text += probe.finalAddress;
    }
    return text;
}

} // namespace quorvane
