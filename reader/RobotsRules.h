#pragma once

#include "reader/RobotsPattern.h"

#include <string_view>
#include <vector>

namespace quorvane {

// The Allow and Disallow rules of a robots.txt file that apply to one crawler: those of the group
// that names it (by product token, in any letter case), or else those of the "*" group. The
// longest matching rule decides; Allow wins a tie; no match allows. Patterns may use "*" for any
// run of bytes and end in "$" to anchor at the end. Empty rules allow everything. The patterns are
// compiled as the file is read, so asking about an address costs time linear in its path per rule.
class RobotsRules
{
public:
    RobotsRules() = default;
    // Reads the file's text; lines that are no rule (or too long to be one), and rules past the
    // first 2,000 of a group, are passed over.
    RobotsRules(std::string_view text, std::string_view crawlerName);

    // Whether the crawler may fetch the address's path (with its query).
    [[nodiscard]] bool Allows(std::string_view address) const;
    [[nodiscard]] bool IsEmpty() const { return m_rules.empty(); }

private:
    struct Rule
    {
        RobotsPattern pattern;
        bool allow;
    };
    std::vector<Rule> m_rules;
};

} // namespace quorvane
