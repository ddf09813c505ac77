#include "reader/RobotsRules.h"

#include "net/AsciiCase.h"
#include "net/Trim.h"

#include <algorithm>
#include <cstddef>

namespace quorvane {

namespace {

// A pattern or a name longer than this is no rule a site means; it would only cost matching time.
constexpr std::size_t kLongestValue = 2048;
// Rules past this many are passed over, so that a hostile file cannot make every address cost a
// long search; real files have a few dozen.
constexpr std::size_t kMostRules = 2000;

// The path with its query: what the rules are matched against ("/" when the address has none).
std::string_view PathOf(std::string_view address)
{
    address = address.substr(0, address.find('#'));
    const auto authority = address.find("//");
    if (authority == std::string_view::npos) {
        return address;
    }
    const auto path = address.find_first_of("/?", authority + 2);
    if (path == std::string_view::npos) {
        return "/";
    }
    return address.substr(path);
}

// The product token of a User-agent value: "Quorvane/1.0 (…)" names "Quorvane".
std::string_view ProductToken(std::string_view value)
{
    return value.substr(0, value.find_first_of("/ \t"));
}

} // namespace

RobotsRules::RobotsRules(std::string_view text, std::string_view crawlerName)
{
    std::vector<Rule> named;
    std::vector<Rule> anyone;
    bool namesUs = false;
    bool namesAnyone = false;
    bool hasNamedGroup = false;
    // User-agent lines in a row open one group; the first rule after them ends the run.
    bool inAgentLines = false;
    while (!text.empty()) {
        const auto end = text.find_first_of("\r\n");
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        line = TrimBlanks(line.substr(0, line.find('#')));
        const auto colon = line.find(':');
        if (colon == std::string_view::npos || line.size() > kLongestValue) {
            continue;
        }
        const std::string_view key = TrimBlanks(line.substr(0, colon));
        const std::string_view value = TrimBlanks(line.substr(colon + 1));
        if (EqualsNoCase(key, "user-agent")) {
            if (!inAgentLines) {
                namesUs = false;
                namesAnyone = false;
                inAgentLines = true;
            }
            namesUs = namesUs || EqualsNoCase(ProductToken(value), crawlerName);
            hasNamedGroup = hasNamedGroup || namesUs;
            namesAnyone = namesAnyone || value == "*";
            continue;
        }
        const bool allow = EqualsNoCase(key, "allow");
        if (!allow && !EqualsNoCase(key, "disallow")) {
            continue; // Sitemap, Crawl-delay and the like end no group
        }
        inAgentLines = false;
        // An empty Disallow allows everything, which no rule at all says as well.
        if (value.empty()) {
            continue;
        }
        if (namesUs && named.size() < kMostRules) {
            named.push_back({RobotsPattern(value), allow});
        } else if (namesAnyone && !namesUs && anyone.size() < kMostRules) {
            anyone.push_back({RobotsPattern(value), allow});
        }
    }
    // A group that names this crawler replaces the one for everyone, even when it says less.
    m_rules = hasNamedGroup ? std::move(named) : std::move(anyone);
}

bool RobotsRules::Allows(std::string_view address) const
{
    const std::string_view path = PathOf(address);
    std::size_t longest = 0;
    bool allowed = true;
    bool matched = false;
    for (const Rule& rule : m_rules) {
        if (!rule.pattern.MatchesStartOf(path)) {
            continue;
        }
        const std::size_t length = rule.pattern.Length();
        if (!matched || length > longest || (length == longest && rule.allow)) {
            allowed = rule.allow;
            longest = length;
            matched = true;
        }
    }
    return allowed;
}

} // namespace quorvane
