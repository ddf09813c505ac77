/*
 * Implements ResultsSink for tests by recording calls. Each call appends a short tag to a call log
 * ("remove", "append " plus the text, "mark " plus the row, "wait", "ready") and updates a row
 * list the way the real list would. All of this happens under one mutex. Rows and Calls return
 * copies, so a test can read them while a check still writes from another thread.
 */
#pragma once

#include "check/ResultsSink.h"
#include "http/IsLinkAlive.h"

#include <mutex>
#include <string>
#include <vector>

namespace quorvane::test {

// Records every call a check makes, in order, and the list those calls build.
class RecordingSink : public ResultsSink
{
public:
    struct Row
    {
        std::string text;
        RowKind kind;
        ProbeState state = ProbeState::Pending;
        unsigned status = 0;
        std::string why = {};
        // Set by the first SetRowState on this row, which tells a marked Pending row from one
        // never marked.
        bool probed = false;
    };

    void RemoveAllRows() override
    {
        const std::lock_guard lock(m_mutex);
        m_calls.emplace_back("remove");
        m_rows.clear();
    }
    void AppendRow(const std::string& text, RowKind kind) override
    {
        const std::lock_guard lock(m_mutex);
        m_calls.push_back("append " + text);
        m_rows.push_back({text, kind});
    }
    void SetRowState(std::size_t row, ProbeState state, const ProbeResult& probe) override
    {
        const std::lock_guard lock(m_mutex);
        m_calls.push_back("mark " + std::to_string(row));
        // A mark past the end of the list is logged but changes no row.
        if (row < m_rows.size()) {
            m_rows[row].state = state;
            m_rows[row].status = probe.status;
            m_rows[row].why = probe.why;
            m_rows[row].probed = true;
        }
    }
    void BeginWaitCursor() override
    {
        const std::lock_guard lock(m_mutex);
        m_calls.emplace_back("wait");
    }
    void EndWaitCursor() override
    {
        const std::lock_guard lock(m_mutex);
        m_calls.emplace_back("ready");
    }

    [[nodiscard]] std::vector<Row> Rows() const
    {
        const std::lock_guard lock(m_mutex);
        return m_rows;
    }
    [[nodiscard]] std::vector<std::string> Calls() const
    {
        const std::lock_guard lock(m_mutex);
        return m_calls;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Row> m_rows;
    std::vector<std::string> m_calls;
};

} // namespace quorvane::test
