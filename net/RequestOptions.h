#pragma once

#include "net/Version.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

class CookieJar;

// How every request of a check is made: one value that travels from the window and the command
// line to each transfer. Each field holds a real default, never a "0 means default".
struct RequestOptions
{
    // Longest wait for a connection to be set up.
    std::chrono::milliseconds connectTimeout{30'000};
    // A request that receives nothing for this long, once connected, fails.
    std::chrono::milliseconds idleTimeout{30'000};
    // A request that has not ended this long after it began fails, however the server trickles:
    // redirects and libcurl's own re-sends included.
    std::chrono::milliseconds deadline{30'000};
    // A body that arrives slower than this many bytes a second, over an idleTimeout-long stretch,
    // fails; 0 sets no floor.
    std::size_t minimumRate = 0;
    // Sent as User-Agent.
    std::string agent = kDefaultUserAgent;
    // Ten redirects pass, an eleventh fails.
    int maxRedirects = 10;
    // host:port of a proxy; empty takes http_proxy, https_proxy and no_proxy from the environment.
    std::string proxy;
    // Ask caches on the way for a fresh copy (Cache-Control and Pragma: no-cache).
    bool bypassCaches = false;
    // Extra request headers for the site being checked, each a "Name: value" line (see
    // IsHeaderLine), sent only to addresses within `headerSites`; a name given here replaces the
    // header the program would send under that name. They may carry credentials.
    std::vector<std::string> headers;
    // Where `headers` go: origins or address prefixes (see HeaderSites). Empty: the origin of the
    // address each request begins with, so that no redirect carries them to another server.
    std::vector<std::string> headerSites;
    // Extra request headers for every server, whatever it is: only ever when the user asks for it.
    std::vector<std::string> headersForAll;
    // Accept any TLS certificate and host name: only ever when the user asks for it.
    bool insecure = false;
    // Where the requests of one check keep their cookies; null keeps them per request.
    std::shared_ptr<CookieJar> cookies;
};

// True for a request header line "Name: value": a name of token characters, a colon, and a value
// that is not blank and holds no control characters (so that no line can smuggle in another).
[[nodiscard]] constexpr bool IsHeaderLine(std::string_view line)
{
    constexpr std::string_view kTokenPunctuation = "!#$%&'*+-.^_`|~";
    const auto colon = line.find(':');
    if (colon == 0 || colon == std::string_view::npos) {
        return false;
    }
    for (const char c : line.substr(0, colon)) {
        const bool isAlnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!isAlnum && kTokenPunctuation.find(c) == std::string_view::npos) {
            return false;
        }
    }
    bool hasValue = false;
    for (const char c : line.substr(colon + 1)) {
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f) {
            return false;
        }
        hasValue = hasValue || (c != ' ' && c != '\t');
    }
    return hasValue;
}

} // namespace quorvane
