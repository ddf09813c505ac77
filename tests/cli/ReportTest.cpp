/*
 * Tests the report writers by reading each report back with a small parser per format and
 * comparing what it says of each address. CSV, Markdown and JUnit output are all turned into the
 * same ReadEntry records, so one expectation can be checked against every format, and kFormats
 * pairs each --format name with its reader. Some tests run the whole command against a
 * LoopbackServer, others call the writers directly with hand-built rows. Text taken from pages and
 * server headers must come back intact where the format can carry it, and must never reach a
 * reader as live markup.
 */
#include "cli/Report.h"

#include "tests/cli/CliRun.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <functional>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sstream>
#include <string>
#include <vector>

namespace quorvane::cli {
namespace {

using quorvane::test::LoopbackServer;
using quorvane::test::Reply;

// What a report says of one address, as read back from it.
struct ReadEntry
{
    // The four values compared per address; a reader leaves a string empty where its format has no
    // such value, as the JUnit reader does for finalAddress.
    std::string address;
    std::string state;
    std::string reason;
    std::string finalAddress;

    bool operator==(const ReadEntry&) const = default;
};

// Together with the defaulted equality above, this lets gtest compare whole entries and print both
// sides when EXPECT_EQ fails.
std::ostream& operator<<(std::ostream& out, const ReadEntry& entry)
{
    return out << '{' << entry.address << ", " << entry.state << ", " << entry.reason << ", "
               << entry.finalAddress << '}';
}

// Records of RFC 4180 text: CRLF after every record, quotes only around whole fields, "" inside.
std::vector<std::vector<std::string>> ReadCsv(const std::string& text)
{
    // Starts with one record holding one empty field, and every CRLF opens another such record, so
    // a well-formed text ends with exactly this empty record, which is checked and dropped at the
    // end. Example: a,"b""c" followed by CRLF gives one record of a and b"c: the comma opens a
    // second field, the quote enters the quoted loop where the doubled quote becomes one, and CRLF
    // opens the empty record.
    std::vector<std::vector<std::string>> records(1, std::vector<std::string>(1));
    std::size_t at = 0;
    while (at < text.size()) {
        // The field is looked up afresh on each pass because emplace_back on records or on a
        // record can move the strings it refers to.
        std::string& field = records.back().back();
        // A quote opens a quoted field only as its first character; a quote later in an unquoted
        // field is rejected below.
        if (text[at] == '"' && field.empty()) {
            for (++at; at < text.size(); ++at) {
                if (text[at] == '"' && at + 1 < text.size() && text[at + 1] == '"') {
                    field += '"';
                    ++at;
                } else if (text[at] == '"') {
                    break;
                } else {
                    field += text[at];
                }
            }
            // Steps past the closing quote; a quoted field must then be followed by a comma, the
            // CR of a CRLF, or the end of the text.
            ++at;
            if (at < text.size() && text[at] != ',' && text[at] != '\r') {
                ADD_FAILURE() << "text after a closing quote at " << at;
                return {};
            }
        } else if (text[at] == ',') {
            records.back().emplace_back();
            ++at;
        } else if (text.compare(at, 2, "\r\n") == 0) {
            records.emplace_back(1);
            at += 2;
        } else if (text[at] == '"' || text[at] == '\r' || text[at] == '\n') {
            ADD_FAILURE() << "unquoted special character at " << at;
            return {};
        } else {
            field += text[at++];
        }
    }
    // A missing final CRLF leaves text in the last record; it is reported, and pop_back still
    // drops that record.
    if (records.back() != std::vector<std::string>(1)) {
        ADD_FAILURE() << "the last record has no CRLF";
    }
    records.pop_back();
    return records;
}

std::vector<ReadEntry> EntriesOfCsv(const std::string& text)
{
    const auto records = ReadCsv(text);
    std::vector<ReadEntry> entries;
    // Row 0 is the header and is skipped; every row must be as wide as the header, and columns 0,
    // 2, 4 and 5 give address, state, reason and final address. r.at throws when a row has fewer
    // fields.
    for (std::size_t row = 1; row < records.size(); ++row) {
        const auto& r = records[row];
        EXPECT_EQ(r.size(), records[0].size());
        entries.push_back({r.at(0), r.at(2), r.at(4), r.at(5)});
    }
    return entries;
}

// The cells of each table row, split at unescaped bars and unescaped again.
std::vector<ReadEntry> EntriesOfMarkdown(const std::string& text)
{
    std::vector<ReadEntry> entries;
    std::istringstream lines(text);
    int lineNumber = 0;
    for (std::string line; std::getline(lines, line); ++lineNumber) {
        // Every line, header and delimiter row included, must be a table row framed by bars.
        EXPECT_TRUE(line.size() >= 2 && line.front() == '|' && line.back() == '|') << line;
        if (lineNumber < 2) {
            continue; // the header and the delimiter row
        }
        std::vector<std::string> cells(1);
        // Scans only between the outer bars, so they never open a cell; a backslash makes the next
        // character literal, which is how an escaped bar stays inside its cell.
        for (std::size_t at = 1; at + 1 < line.size(); ++at) {
            if (line[at] == '\\') {
                cells.back() += line[++at];
            } else if (line[at] == '|') {
                cells.emplace_back();
            } else if (line.compare(at, 4, "&lt;") == 0) {
                cells.back() += '<';
                at += 3;
            } else if (line.compare(at, 5, "&amp;") == 0) {
                cells.back() += '&';
                at += 4;
            } else if (line.compare(at, 4, "<br>") == 0) {
                cells.back() += '\n';
                at += 3;
            } else {
                cells.back() += line[at];
            }
        }
        for (std::string& cell : cells) {
            // The writer pads each cell with exactly one space on each side; a row of a\|b and x
            // yields " a|b " and " x ", which become "a|b" and "x".
            EXPECT_TRUE(cell.size() >= 2 && cell.front() == ' ' && cell.back() == ' ') << line;
            cell = cell.substr(1, cell.size() - 2);
        }
        EXPECT_EQ(cells.size(), 6U) << line;
        // Resized so the indexes below stay valid after a wrong cell count has already been
        // reported.
        cells.resize(6);
        entries.push_back({cells[0], cells[2], cells[4], cells[5]});
    }
    return entries;
}

std::string Attribute(xmlNode* node, const char* name)
{
    // xmlGetProp returns a newly allocated copy that has to be released with xmlFree; an absent
    // attribute reads as an empty string.
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string text = value != nullptr ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

std::vector<xmlNode*> Children(xmlNode* parent, std::string_view name)
{
    std::vector<xmlNode*> found;
    // Only direct element children with exactly this name count, in document order; text and other
    // node types are skipped.
    for (xmlNode* child = parent->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && name == reinterpret_cast<const char*>(child->name)) {
            found.push_back(child);
        }
    }
    return found;
}

// Test cases of a JUnit document that libxml2 takes as well-formed; a failure reads as broken, a
// skipped test as blocked, with the message as the reason. The suite's counts must agree.
std::vector<ReadEntry> EntriesOfJunit(const std::string& text)
{
    std::vector<ReadEntry> entries;
    // xmlFreeDoc frees the document on every return path. NONET keeps the parser off the network,
    // and the other two flags stop libxml2 printing its own diagnostics, so a bad document shows
    // up only as the failure below.
    const std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> document(
        xmlReadMemory(text.data(),
                      static_cast<int>(text.size()),
                      "report.xml",
                      nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
        xmlFreeDoc);
    if (document == nullptr) {
        ADD_FAILURE() << "not well-formed XML:\n" << text;
        return entries;
    }
    xmlNode* root = xmlDocGetRootElement(document.get());
    const auto suites = Children(root, "testsuite");
    // suites.at(0) throws when the root has no testsuite, ending the test instead of indexing an
    // empty vector.
    EXPECT_EQ(suites.size(), 1U);
    int failures = 0;
    int skipped = 0;
    for (xmlNode* testCase : Children(suites.at(0), "testcase")) {
        // A test case with neither a failure nor a skipped child is ok with an empty reason, since
        // the format keeps no reason for a passed test.
        ReadEntry entry{Attribute(testCase, "name"), "ok", "", ""};
        if (const auto failure = Children(testCase, "failure"); !failure.empty()) {
            entry = {entry.address, "broken", Attribute(failure[0], "message"), ""};
            ++failures;
        } else if (const auto skip = Children(testCase, "skipped"); !skip.empty()) {
            entry = {entry.address, "blocked", Attribute(skip[0], "message"), ""};
            ++skipped;
        }
        entries.push_back(entry);
    }
    // The suite's attributes are compared as decimal text against the counts taken from its test
    // cases.
    EXPECT_EQ(Attribute(suites[0], "tests"), std::to_string(entries.size()));
    EXPECT_EQ(Attribute(suites[0], "failures"), std::to_string(failures));
    EXPECT_EQ(Attribute(suites[0], "skipped"), std::to_string(skipped));
    return entries;
}

// Whether a Markdown line holds something a renderer would act on rather than show: unescaped
// punctuation that makes links, images, code or emphasis, a tag other than <br>, or an entity
// other than the two the report writes.
bool HasLiveMarkup(std::string_view line)
{
    for (std::size_t at = 0; at < line.size(); ++at) {
        const char c = line[at];
        // A backslash makes the next character inert, so "\*" passes while "*" fails; the bar is
        // not in the set because it is table structure.
        if (c == '\\') {
            ++at;
        } else if (std::string_view("![]`*_").find(c) != std::string_view::npos) {
            return true;
        } else if (c == '<' && line.substr(at, 4) != "<br>") {
            return true;
        } else if (c == '&' && line.substr(at, 5) != "&amp;" && line.substr(at, 4) != "&lt;") {
            return true;
        }
    }
    return false;
}

struct FormatCase
{
    // The value passed to --format, and the parser that turns that format's output into entries.
    const char* format;
    std::function<std::vector<ReadEntry>(const std::string&)> read;
    // JUnit keeps neither the final address nor a passed test's reason.
    bool keepsFinalAddress;
};

// One row per report format; tests that loop over it run the command once per row.
const FormatCase kFormats[] = {
    {"csv", EntriesOfCsv, true},
    {"markdown", EntriesOfMarkdown, true},
    {"junit", EntriesOfJunit, false},
};

TEST(Report, EachFormatReadsBackAsOneEntryPerAddress)
{
    LoopbackServer server;
    // The page links five addresses, and each report must list them in this order: a plain page, a
    // redirect to it, a path with a comma that CSV has to quote, a status outside the usual range,
    // and an image with no route, which the server answers with 404.
    server.Route("/page.html",
                 Reply::Html(200,
                             "<a href=\"ok.html\">ok</a><a href=\"old\">old</a><a href=\"a,b.html\">c</a>"
                             "<a href=\"walled\">w</a><img src=\"gone.png\">"));
    server.Route("/ok.html", Reply::Html(200, "ok"));
    server.Route("/a,b.html", Reply::Html(200, "ok"));
    server.Route("/old", Reply::Redirect(301, "/ok.html"));
    server.Route("/walled", Reply::Html(999, "no robots"));
    for (const FormatCase& c : kFormats) {
        SCOPED_TRACE(c.format);
        const test::CliRun run =
            test::RunInProcess({"check", "--format", c.format, server.Url("/page.html")});
        // The 404 of the image makes the whole run count as failed.
        EXPECT_EQ(run.status, kExitFailed);
        const std::vector<ReadEntry> entries = c.read(run.out);
        ASSERT_EQ(entries.size(), 5U) << run.out;
        // Only the redirect has a final address; for a format that drops it the expected value is
        // empty.
        const std::string moved = c.keepsFinalAddress ? server.Url("/ok.html") : "";
        EXPECT_EQ(entries[0],
                  (ReadEntry{server.Url("/ok.html"), "ok", c.keepsFinalAddress ? "200 OK" : "", ""}));
        EXPECT_EQ(entries[1].finalAddress, moved);
        EXPECT_EQ(entries[2].address, server.Url("/a,b.html"));
        EXPECT_EQ(entries[3].state, "blocked");
        EXPECT_NE(entries[3].reason.find("999"), std::string::npos);
        EXPECT_EQ(entries[4], (ReadEntry{server.Url("/gone.png"), "broken", "404 Not Found", ""}));
    }
}

TEST(Report, TextThatWouldBreakAFormatReadsBackIntact)
{
    // Addresses come from pages, and pages hold anything.
    const std::string nasty = "http://x/a,b\"c|d\\e<f>&g'h\ni\r\nj";
    // The writers are fed rows directly, with no server: a heading row, which must yield no entry,
    // and one broken address.
    const CollectingSink::RowProbe notFound{404, false, "404 Not Found", {}};
    // After the line breaks come a control byte and a byte that cannot start valid UTF-8.
    const std::string written = nasty + "\x01\xFF";
    const std::vector<CollectingSink::Row> rows{
        {"Links Detected:", RowKind::Heading, ProbeState::Pending, std::nullopt},
        {written, RowKind::Address, ProbeState::Broken, notFound},
    };
    const CheckReport report{"http://x/", rows, 0.5, false};
    // Reports are read on terminals too, so control characters and broken UTF-8 are percent-encoded.
    const std::string encoded = "http://x/a,b\"c|d\\e<f>&g'h%0Ai%0D%0Aj%01%FF";
    const struct
    {
        ReportWriter write;
        std::function<std::vector<ReadEntry>(const std::string&)> read;
        std::string address;
    } cases[] = {
        {WriteCsvReport, EntriesOfCsv, encoded},
        {WriteMarkdownReport, EntriesOfMarkdown, encoded},
        // XML 1.0 has no way to carry the control byte or the broken UTF-8.
        {WriteJunitReport, EntriesOfJunit, nasty},
    };
    // JUnit must read back the text without the two appended bytes but with its line breaks and
    // punctuation intact; the other two formats read back the percent-encoded form.
    for (const auto& c : cases) {
        std::ostringstream out;
        c.write(out, report);
        SCOPED_TRACE(out.str());
        const std::vector<ReadEntry> entries = c.read(out.str());
        ASSERT_EQ(entries.size(), 1U);
        EXPECT_EQ(entries[0].address, c.address);
        EXPECT_EQ(entries[0].state, "broken");
    }
}

TEST(Report, MarkdownCellShowsMarkupAsText)
{
    const struct
    {
        std::string_view text;
        std::string_view cell;
    } cases[] = {
        {"![x](http://evil/p.png)", " \\!\\[x\\](http://evil/p.png) |"},
        {"[click](javascript:alert(1))", " \\[click\\](javascript:alert(1)) |"},
        {"`code` *em* _em_ a|b", " \\`code\\` \\*em\\* \\_em\\_ a\\|b |"},
        {"<img src=x onerror=y>", " &lt;img src=x onerror=y> |"},
        // An entity could hide text or bring back a character that was escaped.
        {"&#x202E;&lt;&amp;", " &amp;#x202E;&amp;lt;&amp;amp; |"},
        // A backslash of the text cannot undo the escape that follows it.
        {"\\![x](y)", " \\\\\\!\\[x\\](y) |"},
        {"a\r\nb\nc", " a<br>b<br>c |"},
        {"plain text: 403 Forbidden", " plain text: 403 Forbidden |"},
    };
    // WriteMarkdownCell writes one space, the escaped text and then " |"; "a\r\nb\nc" shows that a
    // CRLF and a bare LF each become a single <br>.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::ostringstream out;
        WriteMarkdownCell(out, c.text);
        EXPECT_EQ(out.str(), c.cell);
    }
}

TEST(Report, ReflectedTextCannotActOnItsReader)
{
    // In every format these bytes must not appear raw; the check below expects them in the escaped
    // spelling the test searches for, followed by the rest of the name.
    const std::string override = "\xE2\x80\xAE";
    // A server chooses its headers, which the reason quotes, and the addresses it redirects to.
    const std::string hostile = "AkamaiGHost ![x](http://evil/p.png) [click](http://evil/) <img src=x> "
                                "*b* `c` &#x202E; " +
                                override + "gpj.exe";
    // The page links one address answered with 403 and the crafted Server header, and one that
    // redirects to a path holding the override bytes.
    LoopbackServer server;
    server.Route("/page.html", Reply::Html(200, "<a href=\"walled\">w</a><a href=\"moved\">m</a>"));
    server.Route("/walled", Reply::Html(403, "no").With("Server", hostile));
    server.Route("/moved", Reply::Redirect(301, "/" + override + "gpj.exe"));
    // Plain text output is held to the same rule as the three report formats.
    for (const char* format : {"markdown", "text", "csv", "junit"}) {
        SCOPED_TRACE(format);
        const test::CliRun run = test::RunInProcess({"check", "--format", format, server.Url("/page.html")});
        EXPECT_EQ(run.status, kExitFailed) << run.err;
        EXPECT_EQ(run.out.find(override), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("\\u202Egpj.exe"), std::string::npos) << run.out;
    }

    const test::CliRun markdown =
        test::RunInProcess({"check", "--format", "markdown", server.Url("/page.html")});
    std::istringstream lines(markdown.out);
    // Every line of the Markdown output, header and delimiter rows included, must be free of live
    // markup.
    for (std::string line; std::getline(lines, line);) {
        EXPECT_FALSE(HasLiveMarkup(line)) << line;
    }
    // What was escaped reads back as the server sent it.
    const std::vector<ReadEntry> entries = EntriesOfMarkdown(markdown.out);
    // The two entries are the blocked 403 address and the redirect, in page order; the searched
    // reason stops before the override bytes, which stay escaped rather than being restored.
    ASSERT_EQ(entries.size(), 2U) << markdown.out;
    EXPECT_EQ(entries[0].state, "blocked");
    EXPECT_NE(
        entries[0].reason.find("![x](http://evil/p.png) [click](http://evil/) <img src=x> *b* `c` &#x202E;"),
        std::string::npos)
        << entries[0].reason;
}

// The server has no routes, so the start page itself gets 404; the run ends with kExitNotFetched,
// yet the report still holds one entry for that page, and its state is only required not to be ok.
TEST(Report, PageThatCannotBeFetchedIsOneFailedEntry)
{
    LoopbackServer server;
    const std::string missing = server.Url("/missing.html");
    for (const FormatCase& c : kFormats) {
        SCOPED_TRACE(c.format);
        const test::CliRun run = test::RunInProcess({"check", "--format", c.format, missing});
        EXPECT_EQ(run.status, kExitNotFetched);
        const std::vector<ReadEntry> entries = c.read(run.out);
        ASSERT_EQ(entries.size(), 1U) << run.out;
        EXPECT_EQ(entries[0].address, missing);
        EXPECT_EQ(entries[0].reason, "404 Not Found");
        EXPECT_NE(entries[0].state, "ok");
    }
}

} // namespace
} // namespace quorvane::cli
