#pragma once

#include "net/CurlHandles.h"

#include <optional>
#include <string>

namespace quorvane {

// Makes the values of one page absolute as a browser does, with libcurl's URL parser: against the
// page's address, or against its base once one is set. Lives for one extraction, on its thread.
class LinkResolver
{
public:
    // `pageAddress` is where the page came from, after redirects. Without an http or https address
    // there is no base, and only absolute values resolve.
    explicit LinkResolver(const std::string& pageAddress);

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

    UrlHandle m_base;
    std::string m_baseText;
};

} // namespace quorvane
