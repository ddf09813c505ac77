/*
 * Writes a fetched page's rows through a RowWriter and marks probed or filtered rows in the sink,
 * counting each state in the CheckOutcome.
 */
#include "check/CheckRows.h"

#include "check/CountText.h"
#include "check/MarkerTexts.h"

namespace quorvane {

void WriteListRows(RowWriter& writer,
                   const LinkList& links,
                   const LinkList& images,
                   bool addressesLeftOut,
                   std::size_t maxAddresses)
{
    writer.RemoveAll();
    if (links.IsEmpty() && images.IsEmpty()) {
        writer.Append(kNoLinksOrImages, RowKind::Heading);
        return;
    }
    if (!links.IsEmpty()) {
        writer.AppendBlock(kLinksHeading, links);
    }
    if (!images.IsEmpty()) {
        if (!links.IsEmpty()) {
            // The separator goes only between two blocks, never before images alone.
            writer.Append(kSeparator, RowKind::Separator);
        }
        writer.AppendBlock(kImagesHeading, images);
    }
    if (addressesLeftOut) {
        writer.Append(MoreAddressesNotice(maxAddresses), RowKind::Notice);
    }
}

const ProbeResult& NotRequested()
{
    // Built once, on first use; every excluded row is given this same result.
    static const ProbeResult notRequested = [] {
        ProbeResult result;
        result.error = "Not requested: a filter of the check excludes the address";
        return result;
    }();
    return notRequested;
}

void MarkExcluded(ResultsSink& sink, std::size_t row, CheckOutcome& outcome)
{
    sink.SetRowState(row, ProbeState::Excluded, NotRequested());
    // Shares excludedCount with the rows that Mark finds Excluded by a probe's verdict.
    ++outcome.excludedCount;
}

bool Mark(ResultsSink& sink,
          std::size_t row,
          const ProbeResult& result,
          CheckOutcome& outcome,
          const std::stop_token& stop)
{
    if (stop.stop_requested()) {
        // Nothing is counted and the row keeps its state.
        return false;
    }
    ++outcome.probedCount;
    // Any verdict other than the three below shows the row as Alive.
    ProbeState state = ProbeState::Alive;
    if (result.verdict == Verdict::Broken) {
        state = ProbeState::Broken;
        ++outcome.brokenCount;
    } else if (result.verdict == Verdict::Blocked) {
        state = ProbeState::Blocked;
        ++outcome.blockedCount;
    } else if (result.verdict == Verdict::Excluded) {
        state = ProbeState::Excluded;
        ++outcome.excludedCount;
    }
    sink.SetRowState(row, state, result);
    return true;
}

std::string_view DocumentOf(std::string_view address)
{
    // With no '#', find gives npos and the whole address is kept; "a.html#top" gives "a.html". The
    // view points into the caller's text.
    return address.substr(0, address.find('#'));
}

} // namespace quorvane
