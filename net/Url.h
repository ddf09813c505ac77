#pragma once

#include <curl/curl.h>

#include <optional>
#include <string>

namespace quorvane {

// Resolves `reference` against the absolute address `base` as a browser does (RFC 3986), with
// libcurl's URL parser. Blanks and other bytes not allowed in an address are percent-encoded.
// Empty when the base is not an absolute address or the reference cannot be parsed.
[[nodiscard]] std::optional<std::string> ResolveReference(const std::string& base,
                                                          const std::string& reference);

// A copy of one part of a parsed address, read with libcurl's CURLU_* `flags`; nothing when the
// address has no such part or libcurl cannot give it.
[[nodiscard]] std::optional<std::string> UrlPart(CURLU* url, CURLUPart part, unsigned flags = 0);

// The address with a host name of non-ASCII letters written in punycode, as name servers know it;
// unchanged when its host is ASCII or cannot be converted. libcurl converts by the C library's
// character type, which the programs set to UTF-8.
[[nodiscard]] std::string AsciiHostAddress(const std::string& address);

// True for an absolute http or https address with a host name that libcurl can parse.
[[nodiscard]] bool IsWebAddress(const std::string& address);

// The host name of an absolute address, or empty when it has none.
[[nodiscard]] std::string HostOf(const std::string& address);

} // namespace quorvane
