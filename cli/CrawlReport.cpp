#include "cli/CrawlReport.h"

#include "check/MarkerTexts.h"
#include "check/ProbeSummary.h"
#include "cli/CheckSummary.h"
#include "cli/Json.h"
#include "cli/JsonRow.h"

#include <cstdio>
#include <ostream>

namespace quorvane::cli {

namespace {

bool IsFailure(const CrawlVerdict& verdict)
{
    return verdict.state == ProbeState::Broken || verdict.state == ProbeState::Blocked;
}

// One row as the one-page JSON report writes it; `probe` is null for a row without a verdict.
nlohmann::ordered_json RowJson(std::string text, RowKind kind, ProbeState state, const ProbeResult* probe)
{
    CollectingSink::Row row{std::move(text), kind, state, std::nullopt};
    // Lives until the row is written, since the row's probe only views it.
    std::string reason;
    if (probe != nullptr) {
        reason = StatusSummary(*probe);
        row.probe = CollectingSink::RowProbe{
            probe->status, probe->error, reason, std::string(RedirectTarget(row.text, *probe))};
    }
    return JsonRow(row);
}

// The rows of one page, as a one-page check of it would list them.
nlohmann::ordered_json PageRows(const CrawlOutcome& outcome, const CrawlPage& page)
{
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    const auto marker = [&rows](std::string_view text, RowKind kind) {
        rows.push_back(RowJson(std::string(text), kind, ProbeState::Pending, nullptr));
    };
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
    if (page.links.empty() && page.images.empty()) {
        marker(kNoLinksOrImages, RowKind::Heading);
        return rows;
    }
    if (!page.links.empty()) {
        block(kLinksHeading, page.links);
    }
    if (!page.images.empty()) {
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
                   const std::vector<std::vector<std::uint32_t>>& listing,
                   ProbeState state)
{
    std::vector<std::uint32_t> failed;
    for (std::uint32_t address = 0; address < outcome.addresses.size(); ++address) {
        if (outcome.verdicts[address].state == state) {
            failed.push_back(address);
        }
    }
    WriteJsonArray(out, failed, [&outcome, &listing](std::uint32_t address) {
        nlohmann::ordered_json foundOn = nlohmann::ordered_json::array();
        for (const std::uint32_t page : listing[address]) {
            foundOn.push_back(outcome.addresses[outcome.pages[page].address]);
        }
        return nlohmann::ordered_json{
            {"address", outcome.addresses[address]},
            {"reason", ReasonLine(outcome.addresses[address], outcome.verdicts[address].probe)},
            {"foundOn", std::move(foundOn)}};
    });
}

// Writes a CSV field, quoted only when it must be.
void WriteField(std::ostream& out, std::string_view field)
{
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out << field;
        return;
    }
    out << '"';
    for (const char c : field) {
        out << c;
        if (c == '"') {
            out << '"';
        }
    }
    out << '"';
}

} // namespace

std::string CrawlSummaryLine(const CrawlReport& report)
{
    const CrawlOutcome& outcome = report.outcome;
    const auto part = [&report](std::size_t count, std::string_view word, ProbeState state) {
        return Painted(WithThousands(count) + " " + std::string(word), state, report.colour && count != 0);
    };
    char time[32];
    std::snprintf(time, sizeof time, "%.1f s", report.seconds);
    std::string line =
        WithThousands(outcome.pages.size()) + (outcome.pages.size() == 1 ? " page" : " pages") + " read";
    if (outcome.pageLimitReached) {
        line += " (the limit of " + WithThousands(report.maxPages) +
                (report.maxPages == 1 ? " page" : " pages") + " was reached)";
    }
    line += ", " + WithThousands(outcome.requestedCount) +
            (outcome.requestedCount == 1 ? " address requested: " : " addresses requested: ") +
            part(outcome.brokenCount, "broken", ProbeState::Broken) + ", " +
            part(outcome.blockedCount, "blocked", ProbeState::Blocked) + ", " +
            part(outcome.excludedCount, "excluded", ProbeState::Excluded) + " in " + time;
    return line;
}

void WriteCrawlTextReport(std::ostream& out, const CrawlReport& report)
{
    const CrawlOutcome& outcome = report.outcome;
    if (!outcome.fetched) {
        out << "failure\t" << outcome.address << '\t' << ReasonLine(outcome.address, outcome.startFailure)
            << '\n';
        return;
    }
    const auto listing =
        PagesListing(outcome, [&](std::uint32_t address) { return IsFailure(outcome.verdicts[address]); });
    for (const ProbeState state : {ProbeState::Broken, ProbeState::Blocked}) {
        for (std::size_t address = 0; address < outcome.addresses.size(); ++address) {
            const CrawlVerdict& verdict = outcome.verdicts[address];
            if (verdict.state != state) {
                continue;
            }
            out << Painted(StateName(state), state, report.colour) << '\t' << outcome.addresses[address]
                << '\t' << ReasonLine(outcome.addresses[address], verdict.probe) << '\n';
            for (const std::uint32_t page : listing[address]) {
                out << "\tfound on\t" << outcome.addresses[outcome.pages[page].address] << '\n';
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
        out << (index == 0 ? "" : ",")
            << JsonLine(nlohmann::ordered_json{{"address", outcome.addresses[page.address]},
                                               {"depth", page.depth},
                                               {"rows", std::move(rows)}});
    }
    const auto listing =
        PagesListing(outcome, [&](std::uint32_t address) { return IsFailure(outcome.verdicts[address]); });
    // A start page that could not be read is among them, by its verdict.
    out << R"(],"broken":)";
    WriteFailures(out, outcome, listing, ProbeState::Broken);
    out << R"(,"blocked":)";
    WriteFailures(out, outcome, listing, ProbeState::Blocked);
    out << R"(,"summary":)"
        << JsonLine(nlohmann::ordered_json{{"pagesRead", outcome.pages.size()},
                                           {"requested", outcome.requestedCount},
                                           {"broken", outcome.brokenCount},
                                           {"blocked", outcome.blockedCount},
                                           {"excluded", outcome.excludedCount},
                                           {"pageLimitReached", outcome.pageLimitReached},
                                           {"seconds", report.seconds}})
        << "}\n";
}

void WriteCrawlCsvReport(std::ostream& out, const CrawlReport& report)
{
    const CrawlOutcome& outcome = report.outcome;
    out << "address,state,status,reason,final_address,found_on\r\n";
    if (!outcome.fetched) {
        WriteField(out, outcome.address);
        out << ",failure," << outcome.startFailure.status << ',';
        WriteField(out, StatusSummary(outcome.startFailure));
        out << ",,\r\n";
        return;
    }
    const auto listing = PagesListing(outcome, [](std::uint32_t) { return true; });
    for (std::size_t address = 0; address < outcome.addresses.size(); ++address) {
        const CrawlVerdict& verdict = outcome.verdicts[address];
        const std::string& text = outcome.addresses[address];
        WriteField(out, text);
        out << ',' << StateName(verdict.state) << ',' << verdict.probe.status << ',';
        WriteField(out, verdict.state == ProbeState::Pending ? std::string() : StatusSummary(verdict.probe));
        out << ',';
        WriteField(out, RedirectTarget(text, verdict.probe));
        out << ',';
        // The pages that list it, apart by spaces, which no address holds.
        std::string pages;
        for (const std::uint32_t page : listing[address]) {
            pages += pages.empty() ? "" : " ";
            pages += outcome.addresses[outcome.pages[page].address];
        }
        WriteField(out, pages);
        out << "\r\n";
    }
}

} // namespace quorvane::cli
