#pragma once

#include <optional>
#include <string>

namespace quorvane {

// Resolves `reference` against the absolute address `base` as a browser does (RFC 3986), with
// libcurl's URL parser. Blanks and other bytes not allowed in an address are percent-encoded.
// Empty when the base is not an absolute address or the reference cannot be parsed.
[[nodiscard]] std::optional<std::string> ResolveReference(const std::string& base,
                                                          const std::string& reference);

// The host name of an absolute address, or empty when it has none.
[[nodiscard]] std::string HostOf(const std::string& address);

} // namespace quorvane
