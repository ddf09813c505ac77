/*
 * Collects the rows of a checked page and reports probing progress. AppendRow adds rows and counts
 * the address rows. SetRowImage records each probe result and rewrites a single progress line on
 * the optional stream, and EndProgress erases that line if one was shown. PrintText and PrintJson
 * then write the collected rows as tab-separated text or as one JSON line.
 */
#include "cli/StreamSink.h"

#include "cli/Json.h"

#include <ostream>

namespace quorvane::cli {

namespace {

// Maps an image to the state word that PrintText writes; None gives an empty word, so such a line
// starts with the tab.
const char* StateOf(ListImage image)
{
    switch (image) {
    case ListImage::Broken:
        return "broken";
    case ListImage::Address:
        return "ok";
    case ListImage::Heading:
        return "heading";
    case ListImage::Failure:
        return "failure";
    case ListImage::None:
        break;
    }
    return "";
}

} // namespace

StreamSink::StreamSink(std::ostream* progress)
    : m_progress(progress)
{}

void StreamSink::RemoveAllRows()
{
    m_rows.clear();
    m_addressRows = 0;
}

void StreamSink::AppendRow(const std::string& text, ListImage image)
{
    m_rows.push_back({text, image, std::nullopt});
    if (image == ListImage::Address) {
        ++m_addressRows;
    }
}

void StreamSink::SetRowImage(std::size_t row, ListImage image, const ProbeResult& probe)
{
    // An index past the rows is ignored, and then no counter moves and no progress is shown.
    if (row >= m_rows.size()) {
        return;
    }
    m_rows[row].image = image;
    m_rows[row].probe = probe;
    ++m_probed;
    if (image == ListImage::Broken) {
        ++m_broken;
    }
    if (m_progress != nullptr) {
        *m_progress << "\rprobed " << m_probed << " of " << m_addressRows << ", " << m_broken
                    << " broken\x1b[K" << std::flush;
        m_progressShown = true;
    }
}

void StreamSink::EndProgress()
{
    if (m_progressShown) {
        *m_progress << "\r\x1b[K" << std::flush;
        m_progressShown = false;
    }
}

void StreamSink::PrintText(std::ostream& out, const std::vector<Row>& rows)
{
    for (const Row& row : rows) {
        out << StateOf(row.image) << '\t' << row.text << '\n';
    }
}

void StreamSink::PrintJson(std::ostream& out, const std::string& address, const std::vector<Row>& rows)
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const Row& row : rows) {
        nlohmann::ordered_json item{{"text", row.text}, {"image", static_cast<int>(row.image)}};
        if (row.probe) {
            item["status"] = row.probe->status;
            if (!row.probe->error.empty()) {
                item["error"] = row.probe->error;
            }
            // FinalAddress is left out when empty or when it repeats the row's own text.
            if (!row.probe->finalAddress.empty() && row.probe->finalAddress != row.text) {
                item["finalAddress"] = row.probe->finalAddress;
            }
        }
        list.push_back(std::move(item));
    }
    out << JsonLine(nlohmann::ordered_json{{"address", address}, {"rows", std::move(list)}}) << '\n';
}

} // namespace quorvane::cli
