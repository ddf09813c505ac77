#include "cli/Report.h"
#include "net/ControlCharacters.h"

#include <cstdio>
#include <ostream>

namespace quorvane::cli {

namespace {

// Length of the UTF-8 sequence at the start of `text` when it is well formed and encodes a
// character XML 1.0 allows; 0 otherwise.
std::size_t AllowedSequence(std::string_view text)
{
    const Utf8Character character = FirstUtf8Character(text);
    const char32_t code = character.code;
    const bool allowed =
        code >= 0x20 ? code != 0xFFFE && code != 0xFFFF : code == '\t' || code == '\n' || code == '\r';
    return character.length != 0 && allowed ? character.length : 0;
}

// Text fit for an attribute value or element content. Bytes XML 1.0 forbids (control characters,
// broken UTF-8) are dropped, since no escape can carry them; line breaks and tabs are written as
// references so that attribute values keep them; format controls are written as "\uHHHH".
std::string Escaped(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    while (!text.empty()) {
        const std::size_t length = AllowedSequence(text);
        if (length == 0) {
            text.remove_prefix(1);
            continue;
        }
        switch (text.front()) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&apos;";
            break;
        case '\t':
            escaped += "&#9;";
            break;
        case '\n':
            escaped += "&#10;";
            break;
        case '\r':
            escaped += "&#13;";
            break;
        default:
            // A CI server shows these messages on a page, where a format control would reorder them.
            if (IsFormatControl(FirstUtf8Character(text).code)) {
                escaped += EscapeControls(text.substr(0, length));
            } else {
                escaped.append(text.substr(0, length));
            }
        }
        text.remove_prefix(length);
    }
    return escaped;
}

} // namespace

std::string XmlText(std::string_view text)
{
    return Escaped(text);
}

// One test suite for the page with a test case per address: a broken address is a failed test,
// a blocked or excluded one a skipped test, so that CI shows broken links as failed tests.
void WriteJunitReport(std::ostream& out, const CheckReport& report)
{
    const std::vector<ReportEntry> entries = ReportEntries(report);
    std::size_t failures = 0;
    std::size_t skipped = 0;
    for (const ReportEntry& entry : entries) {
        failures += entry.failed ? 1 : 0;
        skipped += entry.skipped ? 1 : 0;
    }
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", report.seconds);
    const std::string counts = "tests=\"" + std::to_string(entries.size()) + "\" failures=\"" +
                               std::to_string(failures) + "\" errors=\"0\" skipped=\"" +
                               std::to_string(skipped) + "\" time=\"" + seconds + "\"";
    const std::string suite = Escaped(report.address);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<testsuites name=\"quorvane-cli check\" " << counts << ">\n"
        << "  <testsuite name=\"" << suite << "\" " << counts << ">\n";
    for (const ReportEntry& entry : entries) {
        out << "    <testcase name=\"" << Escaped(entry.address) << "\" classname=\"" << Escaped(entry.list)
            << "\" time=\"0\"";
        std::string detail(entry.reason);
        if (!entry.finalAddress.empty()) {
            detail += " → " + std::string(entry.finalAddress);
        }
        if (entry.failed) {
            out << ">\n      <failure message=\"" << Escaped(entry.reason) << "\" type=\"" << entry.state
                << "\">" << Escaped(detail) << "</failure>\n    </testcase>\n";
        } else if (entry.skipped) {
            out << ">\n      <skipped message=\"" << Escaped(std::string(entry.state) + ": " + detail)
                << "\"/>\n"
                << "    </testcase>\n";
        } else {
            out << "/>\n";
        }
    }
    out << "  </testsuite>\n</testsuites>\n";
}

} // namespace quorvane::cli
