#pragma once

#include "http/ProbeEngine.h"

#include <string>

namespace quorvane {

// Probes one address through the probe engine, bypassing caches. A probe that a stop cut short
// fails with the cancellation message.
[[nodiscard]] ProbeResult ProbeLink(const std::string& address, const ProbeOptions& options = {});

// True when the address answers with a final status below 400.
[[nodiscard]] bool IsLinkAlive(std::string address);

} // namespace quorvane
