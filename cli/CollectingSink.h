#pragma once

#include "check/ListImage.h"
#include "check/ResultsSink.h"
#include "http/IsLinkAlive.h"

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace quorvane::cli {

// Collects a check's rows for the report at the end, and shows a progress line on a terminal while
// the probes run. Called on the check's thread only.
class CollectingSink : public ResultsSink
{
public:
    struct Row
    {
        std::string text;
        RowKind kind;
        ProbeState state;
        std::optional<ProbeResult> probe;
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
    std::ostream* m_progress;
    std::vector<Row> m_rows;
    std::size_t m_addressRows = 0;
    std::size_t m_probed = 0;
    std::size_t m_broken = 0;
    std::size_t m_blocked = 0;
    bool m_progressShown = false;
};

} // namespace quorvane::cli
