/*
 * Probes one address by running the probe engine over a list of just that address and keeping the
 * single result its handler reports; IsLinkAlive keeps only the alive flag.
 */
#include "http/IsLinkAlive.h"

#include "net/FailureMessage.h"

#include <optional>

namespace quorvane {

ProbeResult ProbeLink(const std::string& address, const ProbeOptions& options)
{
    std::optional<ProbeResult> reported;
    ProbeEngine(options).Run({address},
                             [&reported](std::size_t, const ProbeResult& result) { reported = result; });
    if (reported) {
        return std::move(*reported);
    }
    ProbeResult cancelled;
    cancelled.error = kCanceledMessage;
    return cancelled;
}

bool IsLinkAlive(std::string address)
{
    return ProbeLink(address).alive;
}

} // namespace quorvane
