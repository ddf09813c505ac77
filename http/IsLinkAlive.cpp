#include "http/IsLinkAlive.h"

#include "http/ResourceProvider.h"

namespace quorvane {

ProbeResult ProbeLink(const std::string& address, const ProbeOptions& options)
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
    return result;
}

bool IsLinkAlive(std::string address)
{
    return ProbeLink(address).alive;
}

} // namespace quorvane
