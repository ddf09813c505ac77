#pragma once

#include "ui/ResultsListModel.h"

#include <QString>

namespace quorvane::ui {

// The line under the results list, in its several moments. Counts are written with thousands
// separators ("1,100").

// While the page is fetched: "Getting the page...".
[[nodiscard]] QString FetchingText();
// While probing: "Checked 370 of 1,100 — 4 broken, 1 blocked".
[[nodiscard]] QString ProbingText(const ProbeCounts& counts);
// At the end: "1,100 checked in 6.8 s — 90 broken, 10 blocked".
[[nodiscard]] QString FinishedText(const ProbeCounts& counts, qint64 elapsedMs);
// After the user stopped it: "Stopped: 370 of 1,100 checked — 4 broken, 1 blocked".
[[nodiscard]] QString StoppedText(const ProbeCounts& counts);
// When the page could not be fetched: "The page could not be fetched: " and why.
[[nodiscard]] QString PageFailureText(const QString& reason);

} // namespace quorvane::ui
