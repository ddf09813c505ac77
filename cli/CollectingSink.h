#pragma once

#include "check/ListImage.h"
#include "check/ResultsSink.h"
#include "http/IsLinkAlive.h"
#include "reader/TextArena.h"

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace quorvane::cli {

// Collects a check's rows for the report at the end, and shows a progress line on a terminal while
// the probes run. Called on the check's thread only.
class CollectingSink : public ResultsSink
{
public:
    // What the reports tell of a row's probe, kept small: a page may list millions of addresses.
    // Its texts are views of texts that the sink keeps once each, since most rows share a few.
    struct RowProbe
    {
        unsigned status = 0;
        // No response came, and the reason is the failure message.
        bool failed = false;
        // The status summary (see StatusSummary).
        std::string_view reason;
        // Where a redirect led (see RedirectTarget); empty when it did not.
        std::string_view finalAddress;

        // The reason, then "→ " and where a redirect led (see ReasonLine).
        [[nodiscard]] std::string ReasonLine() const;
        // The failure message when no response came; empty otherwise.
        [[nodiscard]] std::string_view Error() const { return failed ? reason : std::string_view(); }
    };

    struct Row
    {
        // Kept by the sink, in an arena: a page may list millions of addresses.
        std::string_view text;
        RowKind kind;
        ProbeState state;
        std::optional<RowProbe> probe;
    };

    // `progress` receives the progress line; null shows none.
    explicit CollectingSink(std::ostream* progress);

    void RemoveAllRows() override;
    void AppendRow(const std::string& text, RowKind kind) override;
    void SetRowState(std::size_t row, ProbeState state, const ProbeResult& probe) override;

    [[nodiscard]] const std::vector<Row>& Rows() const { return m_rows; }
    // Clears the progress line, if one is shown.
    void EndProgress();

private:
    // One copy of each text that the rows' probes show.
    [[nodiscard]] std::string_view Kept(std::string text);

    std::ostream* m_progress;
    TextArena m_rowTexts;
    std::vector<Row> m_rows;
    std::unordered_set<std::string> m_texts;
    std::size_t m_addressRows = 0;
    std::size_t m_probed = 0;
    std::size_t m_broken = 0;
    std::size_t m_blocked = 0;
    bool m_progressShown = false;
};

} // namespace quorvane::cli
