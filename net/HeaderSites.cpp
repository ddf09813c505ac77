/*
 * Decides whether an address falls within a list of sites. Each site is split into a normalized
 * origin and a path prefix, and a candidate address is split the same way and compared against
 * them. Addresses that libcurl cannot parse, or whose scheme is not http or https, never become
 * sites and never match.
 */
#include "net/HeaderSites.h"

#include "net/AsciiCase.h"
#include "net/CurlHandles.h"
#include "net/Url.h"

#include <algorithm>

namespace quorvane {

HeaderSites::HeaderSites(const std::vector<std::string>& sites)
{
    for (const std::string& address : sites) {
        Site site;
        if (Split(address, site)) {
            m_sites.push_back(std::move(site));
        }
    }
}

// Keeps only the address's origin: with path "/", which every parsed path begins with, any address
// on the same scheme, host and port matches.
HeaderSites HeaderSites::OriginOf(const std::string& address)
{
    HeaderSites sites;
    Site site;
    if (Split(address, site)) {
        // Assigned by character: GCC 12 warns of a false overlap in assigning "/" here.
        site.path.assign(1, '/');
        sites.m_sites.push_back(std::move(site));
    }
    return sites;
}

bool HeaderSites::Split(const std::string& address, Site& site)
{
    UrlHandle url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK) {
        return false;
    }
    const std::optional<std::string> scheme = UrlPart(url.get(), CURLUPART_SCHEME);
    const std::optional<std::string> host = UrlPart(url.get(), CURLUPART_HOST);
    const std::optional<std::string> port = UrlPart(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (!scheme || !host || host->empty() || !port ||
        (!EqualsNoCase(*scheme, "http") && !EqualsNoCase(*scheme, "https"))) {
        return false;
    }
    site.origin = *scheme + "://" + *host + ":" + *port;
    std::transform(site.origin.begin(), site.origin.end(), site.origin.begin(), LowerAscii);
    site.path = UrlPart(url.get(), CURLUPART_PATH).value_or("/");
    return true;
}

// A site's path matches by plain character prefix, so "/docs/" matches "/docs/a" but not "/doc".
bool HeaderSites::Contains(const std::string& address) const
{
    if (m_sites.empty()) {
        return false;
    }
    Site parts;
    if (!Split(address, parts)) {
        return false;
    }
    return std::any_of(m_sites.begin(), m_sites.end(), [&parts](const Site& site) {
        return site.origin == parts.origin && parts.path.starts_with(site.path);
    });
}

} // namespace quorvane
