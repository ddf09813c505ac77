/*
 * Works out the origin (scheme, host and port) of an absolute address and builds crawl scopes as
 * lists of address prefixes, taken either from the start address's folder or from a given list.
 * Contains admits an address when any prefix matches it, and a prefix that is a bare origin
 * matches only addresses with exactly that origin. Origins collects the distinct origins of the
 * prefixes in first-seen order.
 */
#include "check/CrawlScope.h"

#include <algorithm>

namespace quorvane {

std::string_view OriginOf(std::string_view address)
{
    const auto authority = address.find("://");
    if (authority == std::string_view::npos) {
        return {};
    }
    return address.substr(0, address.find_first_of("/?#", authority + 3));
}

CrawlScope CrawlScope::FolderOf(std::string_view startAddress)
{
    const std::string_view origin = OriginOf(startAddress);
    // An address without "://" has an empty origin, so the path is then the whole address.
    std::string_view path = startAddress.substr(origin.size());
    path = path.substr(0, path.find_first_of("?#"));
    const auto slash = path.rfind('/');
    CrawlScope scope;
    scope.m_prefixes.push_back(
        std::string(origin) + std::string(slash == std::string_view::npos ? "/" : path.substr(0, slash + 1)));
    return scope;
}

CrawlScope CrawlScope::Prefixes(std::vector<std::string> prefixes)
{
    CrawlScope scope;
    scope.m_prefixes = std::move(prefixes);
    return scope;
}

bool CrawlScope::Contains(std::string_view address) const
{
    return std::any_of(m_prefixes.begin(), m_prefixes.end(), [address](const std::string& prefix) {
        // The bare origin "http://host" also holds "http://host/…", but not "http://host.evil/".
        if (prefix == OriginOf(prefix)) {
            return OriginOf(address) == prefix;
        }
        return address.starts_with(prefix);
    });
}

std::vector<std::string> CrawlScope::Origins() const
{
    std::vector<std::string> origins;
    for (const std::string& prefix : m_prefixes) {
        const std::string_view origin = OriginOf(prefix);
        // A prefix without "://" has an empty origin and is skipped; the linear search keeps each
        // origin once, in first-seen order.
        if (!origin.empty() && std::find(origins.begin(), origins.end(), origin) == origins.end()) {
            origins.emplace_back(origin);
        }
    }
    return origins;
}

} // namespace quorvane
