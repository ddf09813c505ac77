// A stand-in for the check job while it is not yet part of the build: every fetch fails. Tests
// that need a real check skip themselves when this is linked.

#include "check/CheckJob.h"
#include "check/MarkerTexts.h"
#include "check/ResultsSink.h"

namespace quorvane {

CheckOutcome RunCheck(const std::string& typedAddress,
                      ResultsSink& sink,
                      const CheckOptions& /*options*/,
                      std::stop_token /*stop*/)
{
    CheckOutcome outcome;
    outcome.address = typedAddress.starts_with("http://") ? typedAddress : "http://" + typedAddress;
    sink.RemoveAllRows();
    sink.AppendRow(std::string(kUnableToGetLinks), ListImage::Failure);
    return outcome;
}

} // namespace quorvane
