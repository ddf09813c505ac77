#pragma once

#include "check/Row.h"
#include "http/ProbeEngine.h"
#include "reader/HashIndex.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

namespace quorvane {

// What the crawl knows of one address: its verdict, once it has one.
struct CrawlVerdict
{
    ProbeState state = ProbeState::Pending;
    // Without the page, the headers or the final address when that is the address itself.
    ProbeResult probe;
};

// The verdicts of a crawl's addresses, by index. Most addresses share their verdict with many
// others (200 OK, a refused connection), so each distinct verdict is kept once and an address keeps
// only its number; one that was redirected keeps its own, with where it led.
class CrawlVerdicts
{
public:
    CrawlVerdicts();

    // Adds the next address, without a verdict yet.
    void Add();
    // Adds the next address with the verdict of `like`, without where a redirect of it led.
    void AddLike(std::uint32_t like);
    // Gives `address` its verdict; only the fields a report tells are kept.
    void Set(std::uint32_t address, CrawlVerdict verdict);
    [[nodiscard]] const CrawlVerdict& operator[](std::size_t address) const;

private:
    [[nodiscard]] std::uint32_t Intern(CrawlVerdict verdict);

    // The distinct verdicts without final addresses; the first is that of no verdict yet.
    std::deque<CrawlVerdict> m_shared;
    HashIndex m_sharedIndex;
    // For each address, its number in m_shared.
    std::vector<std::uint32_t> m_numbers;
    // The verdicts of redirected addresses, which differ by where they led.
    std::unordered_map<std::uint32_t, CrawlVerdict> m_redirected;
};

} // namespace quorvane
