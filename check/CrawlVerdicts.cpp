/*
 * Stores crawl verdicts by interning them. Each distinct verdict without a final address is kept
 * once in m_shared, found through a hash index, and each address holds its number there. A verdict
 * that carries a final address is kept whole in m_redirected under its address. Number 0 is the
 * default verdict made by the constructor, so Add gives a new address "no verdict yet". operator[]
 * looks in m_redirected first and then in the shared list.
 */
#include "check/CrawlVerdicts.h"

#include <functional>
#include <string_view>
#include <utility>

namespace quorvane {

namespace {

// Of the fields a crawl keeps, all but the final address.
std::size_t HashOf(const CrawlVerdict& verdict)
{
    // The fields hashed here are exactly those IsSame compares, so equal verdicts always get equal
    // hashes.
    const ProbeResult& probe = verdict.probe;
    std::size_t hash = std::hash<std::string_view>()(probe.reason);
    const auto mix = [&hash](std::size_t value) {
        hash ^= value + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
    };
    mix(std::hash<std::string_view>()(probe.why));
    mix(std::hash<std::string_view>()(probe.error));
    mix(probe.status);
    // Packs three small fields into one value: alive in bit 0, the verdict from bit 1 and the
    // state from bit 8.
    mix(static_cast<std::size_t>(verdict.state) << 8 | static_cast<std::size_t>(probe.verdict) << 1 |
        (probe.alive ? 1 : 0));
    return hash;
}

bool IsSame(const CrawlVerdict& a, const CrawlVerdict& b)
{
    return a.state == b.state && a.probe.verdict == b.probe.verdict && a.probe.alive == b.probe.alive &&
           a.probe.status == b.probe.status && a.probe.reason == b.probe.reason &&
           a.probe.why == b.probe.why && a.probe.error == b.probe.error;
}

} // namespace

CrawlVerdicts::CrawlVerdicts()
{
    // m_shared is a deque, so push_back never moves existing verdicts and references returned by
    // operator[] stay valid as new verdicts are interned.
    m_shared.emplace_back();
    m_sharedIndex.Insert(HashOf(m_shared.front()), 0);
}

void CrawlVerdicts::Add()
{
    m_numbers.push_back(0);
}

void CrawlVerdicts::AddLike(std::uint32_t like)
{
    // A copy, because its final address is cleared before interning; a redirected `like` gives the
    // new address the shared verdict without where it led.
    CrawlVerdict verdict = (*this)[like];
    verdict.probe.finalAddress.clear();
    m_numbers.push_back(Intern(std::move(verdict)));
}

void CrawlVerdicts::Set(std::uint32_t address, CrawlVerdict verdict)
{
    if (!verdict.probe.finalAddress.empty()) {
        // The number is reset to 0 so that no stale shared number remains, while operator[] finds
        // the map entry first.
        m_numbers[address] = 0;
        m_redirected.insert_or_assign(address, std::move(verdict));
        return;
    }
    // Erased so that an earlier redirected verdict cannot shadow the new shared one.
    m_redirected.erase(address);
    m_numbers[address] = Intern(std::move(verdict));
}

const CrawlVerdict& CrawlVerdicts::operator[](std::size_t address) const
{
    // Skips the map lookup in the common case where no address was redirected.
    if (!m_redirected.empty()) {
        if (const auto found = m_redirected.find(static_cast<std::uint32_t>(address));
            found != m_redirected.end()) {
            return found->second;
        }
    }
    return m_shared[m_numbers[address]];
}

std::uint32_t CrawlVerdicts::Intern(CrawlVerdict verdict)
{
    const std::size_t hash = HashOf(verdict);
    // Find tests each entry with the same hash through IsSame, so hash collisions never merge two
    // different verdicts.
    const std::size_t found =
        m_sharedIndex.Find(hash, [&](std::size_t position) { return IsSame(m_shared[position], verdict); });
    if (found != HashIndex::kAbsent) {
        return static_cast<std::uint32_t>(found);
    }
    m_shared.push_back(std::move(verdict));
    m_sharedIndex.Insert(hash, m_shared.size() - 1);
    return static_cast<std::uint32_t>(m_shared.size() - 1);
}

} // namespace quorvane
