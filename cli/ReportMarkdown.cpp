#include "cli/Report.h"
#include "net/ControlCharacters.h"

#include <ostream>

namespace quorvane::cli {

namespace {

// A cell's text that cannot end the cell or the row early, nor become a tag, a link, an image, an
// entity or emphasis: a server's reason or a page's address is shown, never rendered. Markdown
// punctuation gets a backslash, `<` and `&` become references, and a line break becomes <br>.
void WriteCell(std::ostream& out, std::string_view text)
{
    out << ' ';
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        switch (c) {
        case '\\':
        case '|':
        case '`':
        case '[':
        case ']':
        case '!':
        case '*':
        case '_':
            out << '\\' << c;
            break;
        case '<':
            out << "&lt;";
            break;
        case '&':
            out << "&amp;";
            break;
        case '\r':
        case '\n':
            if (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
                ++at;
            }
            out << "<br>";
            break;
        default:
            out << c;
        }
    }
    out << " |";
}

} // namespace

void WriteMarkdownCell(std::ostream& out, std::string_view text)
{
    WriteCell(out, text);
}

// One table with a row per address.
void WriteMarkdownReport(std::ostream& out, const CheckReport& report)
{
    out << "| Address | List | State | Status | Reason | Final address |\n"
        << "| --- | --- | --- | --- | --- | --- |\n";
    for (const ReportEntry& entry : ReportEntries(report)) {
        out << '|';
        WriteCell(out, PercentEncodeControls(entry.address));
        WriteCell(out, entry.list);
        WriteCell(out, entry.state);
        WriteCell(out, std::to_string(entry.status));
        WriteCell(out, EscapeControls(entry.reason));
        WriteCell(out, PercentEncodeControls(entry.finalAddress));
        out << '\n';
    }
}

} // namespace quorvane::cli
