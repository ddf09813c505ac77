#pragma once

#include "check/RunCheck.h"

#include <stop_token>

namespace quorvane {

class LinkCollector;
class ResultsSink;
class SiteFolder;

// Probes the addresses of a page that `collector` has fetched while the page is still being read:
// a thread of its own reads the page and hands each new document to the probe engine as it is
// listed, then writes the rows; results that come before their rows wait for them. Each document
// is requested once, and the rows and their marks are those the page gives when read first.
// For several jobs without fragments, where marks need no order.
void ProbeWhileReading(LinkCollector& collector,
                       ResultsSink& sink,
                       const CheckOptions& options,
                       const SiteFolder& site,
                       const std::stop_token& stop,
                       CheckOutcome& outcome);

} // namespace quorvane
