#pragma once

#include <string>
#include <vector>

namespace quorvane {

// Where the headers given for the site being checked may go: addresses within one of its sites, each
// an origin ("https://host:port") or an address prefix ("https://host/docs/"). Scheme, host and port
// must match exactly, so that a site served over https never receives them over plain http, and
// "host" never stands for "host.evil".
class HeaderSites
{
public:
    HeaderSites() = default;
    // Sites that cannot be parsed as http(s) addresses hold nothing.
    explicit HeaderSites(const std::vector<std::string>& sites);
    // The whole origin (scheme, host and port) of an address, whatever its path.
    [[nodiscard]] static HeaderSites OriginOf(const std::string& address);

    [[nodiscard]] bool Contains(const std::string& address) const;

private:
    struct Site
    {
        // "https://host:443", the host in lower case and the port always written.
        std::string origin;
        // The path the address must begin with; "/" for a whole origin.
        std::string path;
    };
    [[nodiscard]] static bool Split(const std::string& address, Site& site);

    std::vector<Site> m_sites;
};

} // namespace quorvane
