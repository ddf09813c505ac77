#pragma once

#include "net/CurlHandles.h"

#include <optional>
#include <string>
#include <string_view>

namespace quorvane {

// The scheme of an address or reference (letters, digits, "+", "-", "." after a leading letter,
// up to ":"), or empty when it has none and is relative.
[[nodiscard]] std::string_view SchemeOf(std::string_view value);

// Makes the values of one page absolute as a browser does, with libcurl's URL parser: against the
// page's address, or against its base once one is set. Lives for one extraction, on its thread.
class LinkResolver
{
public:
    // `pageAddress` is where the page came from, after redirects. Without an http or https address
    // there is no base, and only absolute values resolve. A page of a local site (a file: address)
    // also lists file: addresses; any other page never does. `siteFolder`, the file: address of a
    // local site's folder ending in "/", is where its values that begin with "/" lead, as on the
    // site's server; without it they lead to the top of the disk.
    explicit LinkResolver(const std::string& pageAddress, const std::string& siteFolder = {});

    // Makes `reference`, resolved against the current base, the base of the values that follow.
    // Ignored unless it resolves to an http or https address; true when the base changed.
    bool SetBase(const std::string& reference);

    // The address to list for one trimmed and decoded value. Nothing when the value names a scheme
    // other than http and https, or is empty without a base. A value that cannot be parsed as a
    // reference comes back as written, so that its probe reports it.
    [[nodiscard]] std::optional<std::string> Resolve(const std::string& value) const;

    // The current base, without fragment; empty when there is none.
    [[nodiscard]] const std::string& Base() const { return m_baseText; }

private:
    bool Rebase(const std::string& reference);
    // Whether values of this scheme are listed and can be a base.
    [[nodiscard]] bool Lists(std::string_view scheme) const;

    // The base of a value: the site's folder for one that begins with "/" on a local site, which
    // then reads from there; else the current base.
    [[nodiscard]] CURLU* BaseFor(std::string& reference) const;

    bool m_local = false;
    UrlHandle m_siteFolder;
    UrlHandle m_base;
    std::string m_baseText;
};

} // namespace quorvane
