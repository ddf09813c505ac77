#include "reader/RobotsPattern.h"
#include "reader/RobotsRules.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Past this many pattern-by-path steps the reference would slow the fuzzer down more than it finds.
constexpr std::size_t kMostReferenceSteps = 1'000'000;

// The rule as written, by dynamic programming over every split: whether the pattern ("*" any run,
// a final "$" anchoring) matches a beginning of the path.
bool ReferenceMatch(std::string_view pattern, std::string_view path)
{
    const bool anchored = !pattern.empty() && pattern.back() == '$';
    if (anchored) {
        pattern.remove_suffix(1);
    }
    // reach[j]: the pattern so far matches exactly path[0, j).
    std::vector<char> reach(path.size() + 1, 0);
    std::vector<char> next(path.size() + 1, 0);
    reach[0] = 1;
    for (const char c : pattern) {
        for (std::size_t j = 0; j <= path.size(); ++j) {
            if (c == '*') {
                next[j] = static_cast<char>(reach[j] != 0 || (j > 0 && next[j - 1] != 0));
            } else {
                next[j] = static_cast<char>(j > 0 && reach[j - 1] != 0 && path[j - 1] == c);
            }
        }
        reach.swap(next);
    }
    if (anchored) {
        return reach[path.size()] != 0;
    }
    for (const char reached : reach) {
        if (reached != 0) {
            return true;
        }
    }
    return false;
}

} // namespace

// Arbitrary bytes as a path to ask about (the first line) and a robots.txt file (the rest), whose
// first line is also matched as a pattern of its own against a reference matcher.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t lineEnd = input.find('\n');
    const std::string_view path = input.substr(0, lineEnd);
    const std::string_view robots =
        lineEnd == std::string_view::npos ? std::string_view() : input.substr(lineEnd + 1);
    const quorvane::RobotsRules rules(robots, "Quorvane");
    const bool allowed = rules.Allows("http://h/" + std::string(path));
    if (rules.IsEmpty() && !allowed) {
        __builtin_trap(); // no rule can disallow nothing
    }
    const std::string_view pattern = robots.substr(0, robots.find('\n'));
    if ((pattern.size() + 1) * (path.size() + 1) <= kMostReferenceSteps &&
        quorvane::RobotsPattern(pattern).MatchesStartOf(path) != ReferenceMatch(pattern, path)) {
        __builtin_trap(); // the compiled pattern and the rule disagree
    }
    return 0;
}
