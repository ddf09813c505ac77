/*
 * Re-probes a set of result rows. Rows the filter rejects are marked excluded, and the rest are
 * grouped under the DocumentOf of their address so that each document is probed once. Local file
 * documents are judged on disk when the options allow it; the others go through one ProbeEngine
 * run with a shared cookie jar. Each result marks every row of its document through the sink and
 * counts probed, broken and blocked rows in the outcome. RecheckRows wraps this so that an
 * exception ends the job and keeps the marks made so far.
 */
#include "check/RecheckRows.h"

#include "check/CheckRows.h"
#include "check/LocalProbe.h"
#include "check/ProbeOptionsOf.h"
#include "check/ResultsSink.h"
#include "http/ProbeEngine.h"
#include "net/CookieJar.h"
#include "reader/LocalFiles.h"
#include "reader/SiteFolder.h"

#include <exception>
#include <memory>
#include <string_view>
#include <unordered_map>

namespace quorvane {

namespace {

ProbeState StateOf(const ProbeResult& result)
{
    // Any verdict other than Broken, Blocked or Excluded is counted as alive.
    switch (result.verdict) {
    case Verdict::Broken:
        return ProbeState::Broken;
    case Verdict::Blocked:
        return ProbeState::Blocked;
    case Verdict::Excluded:
        return ProbeState::Excluded;
    default:
        return ProbeState::Alive;
    }
}

void RecheckSteps(const std::vector<RecheckRow>& rows,
                  ResultsSink& sink,
                  const CheckOptions& options,
                  const std::stop_token& stop,
                  CheckOutcome& outcome)
{
    std::vector<std::string> documents;
    std::vector<std::vector<const RecheckRow*>> rowsOf;
    std::unordered_map<std::string, std::size_t> indexOf;
    for (const RecheckRow& row : rows) {
        if (!options.filter.Admits(row.address)) {
            MarkExcluded(sink, row.row, outcome);
            continue;
        }
        const std::string document(DocumentOf(row.address));
        // try_emplace gives a new document the next index, and a repeated document finds its
        // existing index. Example: rows a#x, b and a#y give documents [a, b], with rowsOf[0]
        // holding a#x and a#y.
        const auto [found, added] = indexOf.try_emplace(document, documents.size());
        if (added) {
            documents.push_back(document);
            rowsOf.emplace_back();
        }
        rowsOf[found->second].push_back(&row);
    }

    const auto markDocument = [&](std::size_t index, const ProbeResult& result) {
        for (const RecheckRow* row : rowsOf[index]) {
            // Stop is checked for each row, so a stop leaves the later rows of a document
            // unmarked.
            if (stop.stop_requested()) {
                return;
            }
            ++outcome.probedCount;
            const ProbeState state = StateOf(result);
            outcome.brokenCount += state == ProbeState::Broken ? 1 : 0;
            outcome.blockedCount += state == ProbeState::Blocked ? 1 : 0;
            // The fragment stays the row's own: it is no redirect.
            if (result.finalAddress == documents[index] &&
                row->address.size() != result.finalAddress.size()) {
                ProbeResult withFragment = result;
                withFragment.finalAddress = row->address;
                sink.SetRowState(row->row, state, withFragment);
            } else {
                sink.SetRowState(row->row, state, result);
            }
        }
    };

    const SiteFolder site = SiteFolderAt(options.localRoot);
    std::vector<std::string> requested;
    // Maps each index in `requested`, which the engine reports, back to its document index.
    std::vector<std::size_t> documentOf;
    for (std::size_t index = 0; index < documents.size() && !stop.stop_requested(); ++index) {
        if (options.readsLocalFiles && IsFileAddress(documents[index])) {
            // No page is kept here, so fragments are not checked against local files.
            markDocument(index, ProbeLocalFile(documents[index], site));
        } else {
            requested.push_back(documents[index]);
            documentOf.push_back(index);
        }
    }
    // Returns when every document was local or a stop came.
    if (requested.empty() || stop.stop_requested()) {
        return;
    }

    ProbeOptions probeOptions =
        ProbeOptionsOf(options.request, options.jobs, options.probing, options.filter, stop);
    // One cookie jar for every probe, as one browser visit would have.
    probeOptions.request.cookies = std::make_shared<CookieJar>();
    ProbeEngine(probeOptions).Run(requested, [&](std::size_t index, const ProbeResult& result) {
        markDocument(documentOf[index], result);
    });
}

} // namespace

CheckOutcome RecheckRows(const std::vector<RecheckRow>& rows,
                         ResultsSink& sink,
                         const CheckOptions& options,
                         std::stop_token stop)
{
    CheckOutcome outcome;
    // Set to true before any work, so it stays true even when an exception ends the work.
    outcome.fetched = true;
    try {
        RecheckSteps(rows, sink, options, stop, outcome);
    } catch (const std::exception&) {
        // The rows marked so far keep their marks; nothing escapes the job.
    }
    // Read after the work, so a stop is reported even when an exception ended the job early.
    outcome.stopped = stop.stop_requested();
    return outcome;
}

} // namespace quorvane
