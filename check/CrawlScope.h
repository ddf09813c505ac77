#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

// Which addresses a crawl reads as pages: those that begin with one of its prefixes. By default the
// one prefix is the start address's folder (scheme, host, port and path up to its last "/"), so
// that a crawl of a site's /docs/ never wanders into the rest of the site.
class CrawlScope
{
public:
    // The scope of a crawl that starts at `startAddress` (absolute, without a fragment).
    [[nodiscard]] static CrawlScope FolderOf(std::string_view startAddress);
    // The scope of the given address prefixes; an empty list admits nothing.
    [[nodiscard]] static CrawlScope Prefixes(std::vector<std::string> prefixes);

    [[nodiscard]] bool Contains(std::string_view address) const;
    // Scheme, host and port of each prefix, each once: the sites whose robots.txt counts.
    [[nodiscard]] std::vector<std::string> Origins() const;
    [[nodiscard]] const std::vector<std::string>& PrefixList() const { return m_prefixes; }

private:
    std::vector<std::string> m_prefixes;
};

// "http://host:port": the scheme, host and port of an absolute address; empty when it has none.
[[nodiscard]] std::string_view OriginOf(std::string_view address);

} // namespace quorvane
