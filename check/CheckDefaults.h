#pragma once

namespace quorvane {

// Probes in flight at once when nobody says otherwise: the window's and the command line's default.
inline constexpr int kDefaultJobs = 16;

} // namespace quorvane
