#pragma once

#include "check/AddressFilter.h"
#include "http/ProbeEngine.h"
#include "net/RequestOptions.h"

#include <stop_token>

namespace quorvane {

// The options of a check's probes, the same for a page, a re-check and a crawl: the check's requests
// asking past caches, its jobs, policy and stop, and its filter judging each redirect hop.
[[nodiscard]] ProbeOptions ProbeOptionsOf(const RequestOptions& request,
                                          int jobs,
                                          const ProbePolicy& policy,
                                          const AddressFilter& filter,
                                          std::stop_token stop);

} // namespace quorvane
