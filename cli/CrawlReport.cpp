/*
 * Turns one finished crawl into a text, JSON, CSV, Markdown or JUnit XML report. Addresses and
 * pages are referred to by uint32 index: an index into outcome.addresses is also the index of its
 * verdict in outcome.verdicts, and a page's address field and the entries of its links and images
 * lists are such indices. Each writer first checks whether the start page was fetched and, when it
 * was not, writes that single failure in its own shape. Otherwise it walks addresses or pages by
 * index and uses a PagesListing built over outcome.pages to name the pages that list each address.
 * Address and reason texts are passed through PercentEncodeControls, EscapeControls or XmlText
 * before they are written, and JSON goes through JsonLine.
 */
#include "cli/CrawlReport.h"

#include "check/MarkerTexts.h"
#include "check/ProbeSummary.h"
#include "cli/CheckSummary.h"
#include "cli/Json.h"
#include "cli/JsonRow.h"
#include "cli/Report.h"
#include "net/ControlCharacters.h"

#include <cstdio>
#include <ostream>

namespace quorvane::cli {

namespace {

// Only broken and blocked verdicts count here; the text and JSON reports build their PagesListing
// with this predicate, so the listing holds pages only for the addresses they go on to print.
bool IsFailure(const CrawlVerdict& verdict)
{
    return verdict.state == ProbeState::Broken || verdict.state == ProbeState::Blocked;
}

// One row as the one-page JSON report writes it; `probe` is null for a row without a verdict.
nlohmann::ordered_json
RowJson(std::string_view text, RowKind kind, ProbeState state, const ProbeResult* probe)
{
    // The probe field starts empty, so heading and separator rows are written without status or
    // reason; it is filled below only when a verdict is given.
    CollectingSink::Row row{text, kind, state, std::nullopt};
    // Lives until the row is written, since the row's probe only views it.
    std::string reason;
    if (probe != nullptr) {
        // The summary is kept in `reason`, in this function's scope, because the RowProbe below
        // only views it.
        reason = StatusSummary(*probe);
        // With no response, the summary is the failure message itself, as the sink keeps it.
        row.probe = CollectingSink::RowProbe{
            probe->status, probe->status == 0 && !probe->error.empty(), reason, RedirectTarget(text, *probe)};
    }
    // Serialised here, while `reason` is still alive, so the returned JSON owns copies of every
    // text.
    return JsonRow(row);
}

// The rows of one page, as a one-page check of it would list them.
nlohmann::ordered_json PageRows(const CrawlOutcome& outcome, const CrawlPage& page)
{
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    // Heading and separator rows carry the Pending state and no probe.
    const auto marker = [&rows](std::string_view text, RowKind kind) {
        rows.push_back(RowJson(text, kind, ProbeState::Pending, nullptr));
    };
    // A heading row, then one row per listed address in the page's order; an address still Pending
    // was never requested, so its row gets no probe.
    const auto block = [&](std::string_view heading, const std::vector<std::uint32_t>& addresses) {
        marker(heading, RowKind::Heading);
        for (const std::uint32_t address : addresses) {
            const CrawlVerdict& verdict = outcome.verdicts[address];
            rows.push_back(RowJson(outcome.addresses[address],
                                   RowKind::Address,
                                   verdict.state,
                                   verdict.state == ProbeState::Pending ? nullptr : &verdict.probe));
        }
    };
    // A page with neither links nor images gets the single kNoLinksOrImages heading and nothing
    // else.
    if (page.links.empty() && page.images.empty()) {
        marker(kNoLinksOrImages, RowKind::Heading);
        return rows;
    }
    if (!page.links.empty()) {
        block(kLinksHeading, page.links);
    }
    if (!page.images.empty()) {
        // The separator goes only between two blocks, so a page with images and no links begins
        // with the images heading.
        if (!page.links.empty()) {
            marker(kSeparator, RowKind::Separator);
        }
        block(kImagesHeading, page.images);
    }
    return rows;
}

// The failed addresses of one state as a JSON array, each with why and the pages that list it,
// written one at a time.
void WriteFailures(std::ostream& out,
                   const CrawlOutcome& outcome,
                   const PagesListing& listing,
                   ProbeState state)
{
    // Failed addresses are gathered in index order by scanning every address, so the array lists
    // them in the order the crawl numbered them.
    std::vector<std::uint32_t> failed;
    for (std::uint32_t address = 0; address < outcome.addresses.Count(); ++address) {
        if (outcome.verdicts[address].state == state) {
            failed.push_back(address);
        }
    }
    WriteJsonArray(out, failed, [&outcome, &listing](std::uint32_t address) {
        nlohmann::ordered_json foundOn = nlohmann::ordered_json::array();
        // Each page index from the listing is mapped to that page's own address text; the listing
        // was built over broken and blocked addresses, so each failed address finds its pages
        // here.
        for (const std::uint32_t page : listing[address]) {
            foundOn.push_back(std::string(outcome.addresses[outcome.pages[page].address]));
        }
        return nlohmann::ordered_json{
            {"address", std::string(outcome.addresses[address])},
            {"reason", ReasonLine(outcome.addresses[address], outcome.verdicts[address].probe)},
            {"foundOn", std::move(foundOn)}};
    });
}

} // namespace

std::string CrawlSummaryLine(const CrawlReport& report)
{
    const CrawlOutcome& outcome = report.outcome;
    // A part is coloured only when colouring is on and its count is not zero, so "0 broken" stays
    // plain.
    const auto part = [&report](std::size_t count, std::string_view word, ProbeState state) {
        return Painted(WithThousands(count) + " " + std::string(word), state, report.colour && count != 0);
    };
    char time[32];
    // One decimal place: 0.42 seconds is written as "0.4 s".
    std::snprintf(time, sizeof time, "%.1f s", report.seconds);
    std::string line =
        WithThousands(outcome.pages.size()) + (outcome.pages.size() == 1 ? " page" : " pages") + " read";
    // The page limit is named only when the crawl stopped because of it.
    if (outcome.pageLimitReached) {
        line += " (the limit of " + WithThousands(report.maxPages) +
                (report.maxPages == 1 ? " page" : " pages") + " was reached)";
    }
    line += ", " + WithThousands(outcome.requestedCount) +
            (outcome.requestedCount == 1 ? " address requested" : " addresses requested");
    // A non-zero count of left-out links is what marks the address limit as reached; one left out
    // gives "1 link to another was left out", two give "2 links to others were left out".
    if (outcome.addressesLeftOut != 0) {
        line += " (the limit of " + WithThousands(report.maxAddresses) +
                (report.maxAddresses == 1 ? " address" : " addresses") + " was reached; " +
                WithThousands(outcome.addressesLeftOut) +
                (outcome.addressesLeftOut == 1 ? " link to another was" : " links to others were") +
                " left out)";
    }
    line += ": " + part(outcome.brokenCount, "broken", ProbeState::Broken) + ", " +
            part(outcome.blockedCount, "blocked", ProbeState::Blocked) + ", " +
            part(outcome.excludedCount, "excluded", ProbeState::Excluded) + " in " + time;
    return line;
}

void WriteCrawlTextReport(std::ostream& out, const CrawlReport& report)
{
    const CrawlOutcome& outcome = report.outcome;
    // When the start page could not be read, the report is this one line and has no summary line.
    if (!outcome.fetched) {
        out << "failure\t" << PercentEncodeControls(outcome.address) << '\t'
            << EscapeControls(ReasonLine(outcome.address, outcome.startFailure)) << '\n';
        return;
    }
    const PagesListing listing(outcome,
                               [&](std::uint32_t address) { return IsFailure(outcome.verdicts[address]); });
    // The outer loop is over states, so every broken line comes before any blocked one, each pass
    // scanning all addresses.
    for (const ProbeState state : {ProbeState::Broken, ProbeState::Blocked}) {
        for (std::size_t address = 0; address < outcome.addresses.Count(); ++address) {
            const CrawlVerdict& verdict = outcome.verdicts[address];
            if (verdict.state != state) {
                continue;
            }
            // Nothing printed may act on a terminal: a hostile page chooses its addresses.
            out << Painted(StateName(state), state, report.colour) << '\t'
                << PercentEncodeControls(outcome.addresses[address]) << '\t'
                << EscapeControls(ReasonLine(outcome.addresses[address], verdict.probe)) << '\n';
            // Each failure line is followed by one tab-indented "found on" line per page that
            // lists the address, in the order the pages were read.
            for (const std::uint32_t page : listing[address]) {
                out << "\tfound on\t" << PercentEncodeControls(outcome.addresses[outcome.pages[page].address])
                    << '\n';
            }
        }
    }
    out << CrawlSummaryLine(report) << '\n';
}

void WriteCrawlJsonReport(std::ostream& out, const CrawlReport& report)
{
    const CrawlOutcome& outcome = report.outcome;
    // Written a page at a time, so that a large site never stands in memory as one JSON tree.
    out << R"({"address":)" << JsonLine(outcome.address) << R"(,"pages":[)";
    // An unread start page is written as a page entry of its own at depth 0, with one failure row
    // in place of link rows.
    if (!outcome.fetched) {
        nlohmann::ordered_json rows = nlohmann::ordered_json::array();
        rows.push_back(RowJson(
            std::string(kUnableToGetLinks), RowKind::Failure, ProbeState::Broken, &outcome.startFailure));
        out << JsonLine(
            nlohmann::ordered_json{{"address", outcome.address}, {"depth", 0}, {"rows", std::move(rows)}});
    }
    for (std::size_t index = 0; index < outcome.pages.size(); ++index) {
        const CrawlPage& page = outcome.pages[index];
        nlohmann::ordered_json rows = PageRows(outcome, page);
        // A comma goes before every page entry but the first.
        out << (index == 0 ? "" : ",")
            << JsonLine(nlohmann::ordered_json{{"address", std::string(outcome.addresses[page.address])},
                                               {"depth", page.depth},
                                               {"rows", std::move(rows)}});
    }
    // The listing covers only broken and blocked addresses, the ones the two arrays below write.
    const PagesListing listing(outcome,
                               [&](std::uint32_t address) { return IsFailure(outcome.verdicts[address]); });
    // A start page that could not be read is among them, by its verdict.
    out << R"(],"broken":)";
    WriteFailures(out, outcome, listing, ProbeState::Broken);
    out << R"(,"blocked":)";
    WriteFailures(out, outcome, listing, ProbeState::Blocked);
    // The summary closes the object; addressLimitReached is derived from addressesLeftOut being
    // non-zero, and the line ends with a newline.
    out << R"(,"summary":)"
        << JsonLine(nlohmann::ordered_json{{"pagesRead", outcome.pages.size()},
                                           {"requested", outcome.requestedCount},
                                           {"broken", outcome.brokenCount},
                                           {"blocked", outcome.blockedCount},
                                           {"excluded", outcome.excludedCount},
                                           {"pageLimitReached", outcome.pageLimitReached},
                                           {"addressLimitReached", outcome.addressesLeftOut != 0},
                                           {"addressesLeftOut", outcome.addressesLeftOut},
                                           {"seconds", report.seconds}})
        << "}\n";
}

void WriteCrawlCsvReport(std::ostream& out, const CrawlReport& report)
{
    const CrawlOutcome& outcome = report.outcome;
    // Records end with CRLF, the header included.
    out << "address,state,status,reason,final_address,found_on\r\n";
    // An unread start page gives one record with the state "failure" and empty final-address and
    // found-on fields.
    if (!outcome.fetched) {
        WriteCsvField(out, PercentEncodeControls(outcome.address));
        out << ",failure," << outcome.startFailure.status << ',';
        WriteCsvField(out, EscapeControls(StatusSummary(outcome.startFailure)));
        out << ",,\r\n";
        return;
    }
    // Every address is wanted, since each record names the pages that list it.
    const PagesListing listing(outcome, [](std::uint32_t) { return true; });
    for (std::size_t address = 0; address < outcome.addresses.Count(); ++address) {
        const CrawlVerdict& verdict = outcome.verdicts[address];
        const std::string_view text = outcome.addresses[address];
        WriteCsvField(out, PercentEncodeControls(text));
        out << ',' << StateName(verdict.state) << ',' << verdict.probe.status << ',';
        // A Pending address was never requested, so its reason field is left empty.
        WriteCsvField(out,
                      verdict.state == ProbeState::Pending ? std::string()
                                                           : EscapeControls(StatusSummary(verdict.probe)));
        out << ',';
        WriteCsvField(out, PercentEncodeControls(RedirectTarget(text, verdict.probe)));
        out << ',';
        // The pages that list it, apart by spaces, which no address holds.
        std::string pages;
        for (const std::uint32_t page : listing[address]) {
            pages += pages.empty() ? "" : " ";
            pages += outcome.addresses[outcome.pages[page].address];
        }
        // The joined list is percent-encoded as a whole, after the pages are joined.
        WriteCsvField(out, PercentEncodeControls(pages));
        out << "\r\n";
    }
}

void WriteCrawlMarkdownReport(std::ostream& out, const CrawlReport& report)
{
    const CrawlOutcome& outcome = report.outcome;
    out << "| Address | State | Status | Reason | Final address | Found on |\n"
        << "| --- | --- | --- | --- | --- | --- |\n";
    // An unread start page gives one row with the state "failure" and two empty cells at the end.
    if (!outcome.fetched) {
        out << '|';
        WriteMarkdownCell(out, PercentEncodeControls(outcome.address));
        WriteMarkdownCell(out, "failure");
        WriteMarkdownCell(out, std::to_string(outcome.startFailure.status));
        WriteMarkdownCell(out, EscapeControls(StatusSummary(outcome.startFailure)));
        WriteMarkdownCell(out, "");
        WriteMarkdownCell(out, "");
        out << '\n';
        return;
    }
    // Every address is wanted, since each row names the pages that list it.
    const PagesListing listing(outcome, [](std::uint32_t) { return true; });
    for (std::size_t address = 0; address < outcome.addresses.Count(); ++address) {
        const CrawlVerdict& verdict = outcome.verdicts[address];
        const std::string_view text = outcome.addresses[address];
        // The pages that list it, a line each in the cell.
        std::string pages;
        for (const std::uint32_t page : listing[address]) {
            pages += pages.empty() ? "" : "\n";
            // Here each page address is encoded on its own before joining, so the newlines between
            // them stay as written.
            pages += PercentEncodeControls(outcome.addresses[outcome.pages[page].address]);
        }
        out << '|';
        WriteMarkdownCell(out, PercentEncodeControls(text));
        WriteMarkdownCell(out, StateName(verdict.state));
        WriteMarkdownCell(out, std::to_string(verdict.probe.status));
        WriteMarkdownCell(out,
                          verdict.state == ProbeState::Pending
                              ? std::string()
                              : EscapeControls(StatusSummary(verdict.probe)));
        WriteMarkdownCell(out, PercentEncodeControls(RedirectTarget(text, verdict.probe)));
        WriteMarkdownCell(out, pages);
        out << '\n';
    }
}

void WriteCrawlJunitReport(std::ostream& out, const CrawlReport& report)
{
    const CrawlOutcome& outcome = report.outcome;
    // The counts of one test suite: every address listed is a test, broken ones fail and the
    // others that are not alive are skipped.
    struct Tally
    {
        std::size_t tests = 0;
        std::size_t failures = 0;
        std::size_t skipped = 0;
    };
    // The errors attribute is always 0; time has three decimals, e.g. 1.5 seconds gives "1.500".
    const auto countsOf = [](const Tally& tally, double seconds) {
        char time[32];
        std::snprintf(time, sizeof time, "%.3f", seconds);
        return "tests=\"" + std::to_string(tally.tests) + "\" failures=\"" + std::to_string(tally.failures) +
               "\" errors=\"0\" skipped=\"" + std::to_string(tally.skipped) + "\" time=\"" + time + "\"";
    };
    // Counts each link and image of the page: Broken adds a failure, Alive a pass, and every other
    // state, Blocked, Excluded or Pending, a skip; links alive, broken and excluded give tests 3,
    // failures 1, skipped 1.
    const auto tallyOf = [&outcome](const CrawlPage& page) {
        Tally tally;
        for (const auto* list : {&page.links, &page.images}) {
            for (const std::uint32_t address : *list) {
                const ProbeState state = outcome.verdicts[address].state;
                ++tally.tests;
                tally.failures += state == ProbeState::Broken ? 1 : 0;
                tally.skipped += state != ProbeState::Broken && state != ProbeState::Alive ? 1 : 0;
            }
        }
        return tally;
    };
    Tally total;
    // An unread start page counts as one test that failed.
    if (!outcome.fetched) {
        total = {1, 1, 0};
    }
    // Totals are summed page by page, so an address listed on two pages is counted twice, once in
    // each suite.
    for (const CrawlPage& page : outcome.pages) {
        const Tally tally = tallyOf(page);
        total.tests += tally.tests;
        total.failures += tally.failures;
        total.skipped += tally.skipped;
    }
    // Only the root element carries the crawl's wall time; every suite and case has time 0.
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<testsuites name=\"quorvane-cli check --recurse\" " << countsOf(total, report.seconds) << ">\n";
    // The unread start page is written as a suite with one failing testcase of classname "page";
    // its counts are the totals.
    if (!outcome.fetched) {
        const std::string reason = XmlText(ReasonLine(outcome.address, outcome.startFailure));
        out << "  <testsuite name=\"" << XmlText(outcome.address) << "\" " << countsOf(total, 0) << ">\n"
            << "    <testcase name=\"" << XmlText(outcome.address) << "\" classname=\"page\" time=\"0\">\n"
            << "      <failure message=\"" << reason << "\" type=\"failure\">" << reason << "</failure>\n"
            << "    </testcase>\n  </testsuite>\n";
    }
    for (const CrawlPage& page : outcome.pages) {
        out << "  <testsuite name=\"" << XmlText(outcome.addresses[page.address]) << "\" "
            << countsOf(tallyOf(page), 0) << ">\n";
        // The classname of each case says whether the address came from the page's links or its
        // images.
        for (const auto& [list, addresses] :
             {std::pair<const char*, const std::vector<std::uint32_t>*>{"links", &page.links},
              {"images", &page.images}}) {
            for (const std::uint32_t address : *addresses) {
                const CrawlVerdict& verdict = outcome.verdicts[address];
                const std::string_view text = outcome.addresses[address];
                out << "    <testcase name=\"" << XmlText(text) << "\" classname=\"" << list
                    << "\" time=\"0\"";
                const std::string reason = XmlText(ReasonLine(text, verdict.probe));
                // A broken address fails with its status summary as the message and the full
                // reason as the body.
                if (verdict.state == ProbeState::Broken) {
                    out << ">\n      <failure message=\"" << XmlText(StatusSummary(verdict.probe))
                        << "\" type=\"broken\">" << reason << "</failure>\n    </testcase>\n";
                } else if (verdict.state != ProbeState::Alive) {
                    out << ">\n      <skipped message=\"" << StateName(verdict.state) << ": " << reason
                        << "\"/>\n    </testcase>\n";
                } else {
                    // An alive address is a self-closing testcase with no child.
                    out << "/>\n";
                }
            }
        }
        out << "  </testsuite>\n";
    }
    out << "</testsuites>\n";
}

} // namespace quorvane::cli
