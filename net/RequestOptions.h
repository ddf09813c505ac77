#pragma once

#include "net/Version.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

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
    // Where the requests of one check keep their cookies; null keeps them per request.
    std::shared_ptr<CookieJar> cookies;
};

} // namespace quorvane
