#include "http/IsLinkAlive.h"

#include "http/ResourceProvider.h"
#include "http/RetryAfter.h"
#include "net/Transfer.h"

#include <ctime>

namespace quorvane {

namespace {

// One probe on a fresh provider; `rawHeaders` receives the final response's headers.
ProbeResult ProbeOnce(const std::string& address, const ProbeOptions& options, std::string& rawHeaders)
{
    ProbeResult result;
    ResourceProvider provider;
    provider.connectTimeout = static_cast<std::uint32_t>(options.connectTimeout.count());
    provider.receiveTimeout = static_cast<std::uint32_t>(options.receiveTimeout.count());
    provider.stopToken = options.stopToken;
    if (!provider.OpenSession("", nullptr)) {
        result.error = "Unable to initialize resource provider";
        return result;
    }
    provider.reload = true;
    std::string lastModified;
    std::uint32_t contentLength = 0;
    std::uint32_t status = 0;
    result.alive = provider.CheckUrl(address, lastModified, contentLength, status);
    result.status = status;
    result.finalAddress = provider.finalAddress;
    if (status == 0) {
        result.error = provider.StatusText();
    }
    rawHeaders = provider.rawHeaders;
    return result;
}

} // namespace

ProbeResult ProbeLink(const std::string& address, const ProbeOptions& options)
{
    std::string rawHeaders;
    const ProbeResult first = ProbeOnce(address, options, rawHeaders);
    // A server that is busy and says when to come back gets one more chance.
    const auto delay =
        RetryDelay(first.status, FindHeaderValue(rawHeaders, "Retry-After"), std::time(nullptr));
    if (!delay || !WaitUnlessStopped(*delay, options.stopToken)) {
        return first;
    }
    return ProbeOnce(address, options, rawHeaders);
}

bool IsLinkAlive(std::string address)
{
    return ProbeLink(address).alive;
}

} // namespace quorvane
