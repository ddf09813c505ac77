#pragma once

#include "check/ResultsSink.h"
#include "check/Row.h"
#include "check/RunCheck.h"
#include "reader/LinkList.h"
#include "reader/TextArena.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

// Writes rows to the sink and keeps the job's own copy of their texts for the probe pass, packed
// in an arena: a page may list millions.
class RowWriter
{
public:
    explicit RowWriter(ResultsSink& sink)
        : m_sink(sink)
    {}

    void RemoveAll()
    {
        m_sink.RemoveAllRows();
        m_text = TextArena();
        m_texts.clear();
        m_kinds.clear();
    }
    void Append(std::string_view text, RowKind kind)
    {
        m_texts.push_back(m_text.Store(text));
        m_kinds.push_back(kind);
        m_sink.AppendRow(std::string(text), kind);
    }
    void AppendBlock(std::string_view heading, const LinkList& addresses)
    {
        Append(heading, RowKind::Heading);
        for (const std::string_view address : addresses) {
            Append(address, RowKind::Address);
        }
    }
    [[nodiscard]] std::size_t Size() const { return m_texts.size(); }
    // A view that stays put as long as the writer.
    [[nodiscard]] std::string_view Text(std::size_t row) const { return TextArena::TextAt(m_texts[row]); }
    [[nodiscard]] bool IsAddress(std::size_t row) const { return m_kinds[row] == RowKind::Address; }

private:
    ResultsSink& m_sink;
    TextArena m_text;
    std::vector<const char*> m_texts;
    std::vector<RowKind> m_kinds;
};

// The address rows of each document, as lists threaded through one array: most documents have one
// row, and a list of its own each would cost more than the row.
class DocumentRows
{
public:
    struct Mark
    {
        std::uint32_t row;
        // The document whose verdict the row takes.
        std::uint32_t probe;
        std::uint32_t next = kNone;
    };

    // Starts the list of a new document.
    void AddDocument()
    {
        m_first.push_back(kNone);
        m_last.push_back(kNone);
    }
    // Appends to the list of `document` a row that takes the verdict of `probe`.
    void Add(std::size_t document, std::size_t row, std::size_t probe)
    {
        const auto mark = static_cast<std::uint32_t>(m_marks.size());
        m_marks.push_back({static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(probe)});
        if (m_last[document] == kNone) {
            m_first[document] = mark;
        } else {
            m_marks[m_last[document]].next = mark;
        }
        m_last[document] = mark;
    }
    [[nodiscard]] std::size_t Documents() const { return m_first.size(); }
    // Calls visit(mark) for each row of `document`, in order, while it returns true.
    template <class Visit> void ForEach(std::size_t document, Visit visit) const
    {
        for (std::uint32_t at = m_first[document]; at != kNone; at = m_marks[at].next) {
            if (!visit(m_marks[at])) {
                return;
            }
        }
    }

private:
    static constexpr std::uint32_t kNone = UINT32_MAX;

    std::vector<Mark> m_marks;
    std::vector<std::uint32_t> m_first;
    std::vector<std::uint32_t> m_last;
};

// Writes a fetched page's rows: its links and images under their headings, or the heading that says
// it has none, and the notice of addresses left out past `maxAddresses`.
void WriteListRows(RowWriter& writer,
                   const LinkList& links,
                   const LinkList& images,
                   bool addressesLeftOut,
                   std::size_t maxAddresses);

// What a row that a filter of the check keeps out shows: it was not requested.
[[nodiscard]] const ProbeResult& NotRequested();
// Marks a row that a filter keeps out, and counts it.
void MarkExcluded(ResultsSink& sink, std::size_t row, CheckOutcome& outcome);

// Marks one probed row; false when the check was stopped, since a cancelled probe proves nothing.
bool Mark(ResultsSink& sink,
          std::size_t row,
          const ProbeResult& result,
          CheckOutcome& outcome,
          const std::stop_token& stop);

// The document an address names: the address without its #fragment, which no server sees.
[[nodiscard]] std::string_view DocumentOf(std::string_view address);

} // namespace quorvane
