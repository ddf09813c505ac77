/*
 * Builds the probe options a check shares. It copies the request, then sets jobs, the stop token,
 * the policy and the filter's hop test.
 */
#include "check/ProbeOptionsOf.h"

#include <utility>

namespace quorvane {

ProbeOptions ProbeOptionsOf(const RequestOptions& request,
                            int jobs,
                            const ProbePolicy& policy,
                            const AddressFilter& filter,
                            std::stop_token stop)
{
    ProbeOptions options;
    options.request = request;
    // Caches are always bypassed, whatever the caller's request says.
    options.request.bypassCaches = true;
    options.jobs = jobs;
    options.stopToken = std::move(stop);
    options.policy = policy;
    options.admitsHop = AdmitsHop(filter);
    return options;
}

} // namespace quorvane
