#pragma once

#include "http/ProbeEngine.h"
#include "reader/PageReader.h"

#include <string>
#include <string_view>

namespace quorvane {

// Why the reader's last fetch failed, told as a probe would tell it: the status that refused the
// page, or the failure message when no response came.
[[nodiscard]] ProbeResult FetchFailureOf(const PageReader& reader);

// The standard reason phrase of an HTTP status code, empty for codes without one.
[[nodiscard]] std::string_view ReasonPhrase(unsigned status);

// The final status with its reason phrase ("404 Not Found"), and why where the status does not say
// it all ("403 Forbidden: access was denied"); or the failure message when no response came; or,
// for a local file, why it has its mark.
[[nodiscard]] std::string StatusSummary(const ProbeResult& probe);

// The address a probe of `address` was redirected to; empty when it was not.
[[nodiscard]] std::string_view RedirectTarget(std::string_view address, const ProbeResult& probe);

// Why a row has its mark, in one line: the status summary, then "→ " and where a redirect led.
[[nodiscard]] std::string ReasonLine(std::string_view address, const ProbeResult& probe);

// Why a row has its mark, in one or two lines: the status summary, then the final address when
// the probe was redirected.
[[nodiscard]] std::string DescribeProbe(std::string_view address, const ProbeResult& probe);

} // namespace quorvane
