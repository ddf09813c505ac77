#pragma once

#include "check/SiteCrawl.h"

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

namespace quorvane::cli {

// One finished crawl, as its report formats read it.
struct CrawlReport
{
    const CrawlOutcome& outcome;
    // Wall time of the whole crawl.
    double seconds = 0;
    // Whether the states may be coloured (only the text format does).
    bool colour = false;
    // The bound of --max-pages, named when it was reached.
    std::size_t maxPages = 0;
    // The bound of --max-addresses, named when addresses were left out.
    std::size_t maxAddresses = 0;
};

// The broken and blocked addresses, each with why and the pages that list it, then the summary.
void WriteCrawlTextReport(std::ostream& out, const CrawlReport& report);
// The pages with their rows as the one-page JSON report writes them, and the broken addresses with
// the pages that list them, as one JSON object on one line.
void WriteCrawlJsonReport(std::ostream& out, const CrawlReport& report);
// One record per address found, with the pages that list it.
void WriteCrawlCsvReport(std::ostream& out, const CrawlReport& report);
// One table row per address found, with the pages that list it.
void WriteCrawlMarkdownReport(std::ostream& out, const CrawlReport& report);
// A test suite per page read, with a test case per address it lists: broken ones fail, blocked
// and excluded ones are skipped, so that CI shows each broken link on the page that has it.
void WriteCrawlJunitReport(std::ostream& out, const CrawlReport& report);

// "12 pages read, 57 addresses requested: 3 broken, 1 blocked, 0 excluded in 0.4 s", with the
// limits that were reached.
[[nodiscard]] std::string CrawlSummaryLine(const CrawlReport& report);

// For each address (by index), the pages that list it (by index into outcome.pages), in the order
// they were read. One array with an offset per address, so that a crawl of millions of addresses
// costs a few bytes each here.
class PagesListing
{
public:
    // Only for the addresses that `wanted` picks.
    template <typename Predicate>
    PagesListing(const CrawlOutcome& outcome, Predicate wanted)
        : m_starts(outcome.addresses.Count() + 1, 0)
    {
        const auto eachListing = [&](const auto& onListing) {
            for (std::uint32_t page = 0; page < outcome.pages.size(); ++page) {
                for (const auto* list : {&outcome.pages[page].links, &outcome.pages[page].images}) {
                    for (const std::uint32_t address : *list) {
                        if (wanted(address)) {
                            onListing(address, page);
                        }
                    }
                }
            }
        };
        // Counted first, then placed: each address's pages end where the next one's begin.
        eachListing([this](std::uint32_t address, std::uint32_t) { ++m_starts[address + 1]; });
        for (std::size_t address = 1; address < m_starts.size(); ++address) {
            m_starts[address] += m_starts[address - 1];
        }
        m_pages.resize(m_starts.back());
        std::vector<std::uint32_t> next(m_starts.begin(), m_starts.end() - 1);
        eachListing([&](std::uint32_t address, std::uint32_t page) { m_pages[next[address]++] = page; });
    }

    [[nodiscard]] std::span<const std::uint32_t> operator[](std::size_t address) const
    {
        return std::span<const std::uint32_t>(m_pages).subspan(m_starts[address],
                                                               m_starts[address + 1] - m_starts[address]);
    }

private:
    std::vector<std::uint32_t> m_starts;
    std::vector<std::uint32_t> m_pages;
};

} // namespace quorvane::cli
