#include "reader/RobotsPattern.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace quorvane {
namespace {

// The rule as written, by dynamic programming over every split: whether the pattern ("*" any run,
// a final "$" anchoring) matches a beginning of the path.
bool ReferenceMatch(std::string_view pattern, std::string_view path)
{
    const bool anchored = !pattern.empty() && pattern.back() == '$';
    if (anchored) {
        pattern.remove_suffix(1);
    }
    // reach[j]: the pattern so far matches exactly path[0, j).
    std::vector<bool> reach(path.size() + 1, false);
    reach[0] = true;
    for (const char c : pattern) {
        std::vector<bool> next(path.size() + 1, false);
        for (std::size_t j = 0; j <= path.size(); ++j) {
            if (c == '*') {
                next[j] = reach[j] || (j > 0 && next[j - 1]);
            } else {
                next[j] = j > 0 && reach[j - 1] && path[j - 1] == c;
            }
        }
        reach = std::move(next);
    }
    if (anchored) {
        return reach[path.size()];
    }
    for (const bool reached : reach) {
        if (reached) {
            return true;
        }
    }
    return false;
}

// Every text of up to `longest` bytes drawn from `alphabet`.
std::vector<std::string> AllTexts(std::string_view alphabet, std::size_t longest)
{
    std::vector<std::string> texts{""};
    for (std::size_t from = 0; from < texts.size(); ++from) {
        if (texts[from].size() == longest) {
            continue;
        }
        for (const char c : alphabet) {
            texts.push_back(texts[from] + c);
        }
    }
    return texts;
}

TEST(RobotsPattern, AgreesWithTheRuleOnEveryShortPatternAndPath)
{
    // Repeated letters give the searches partial matches to recover from; "$" is also a literal
    // byte anywhere but at a pattern's end.
    const std::vector<std::string> patterns = AllTexts("ab*$", 5);
    const std::vector<std::string> paths = AllTexts("ab$", 5);
    for (const std::string& pattern : patterns) {
        const RobotsPattern compiled(pattern);
        EXPECT_EQ(compiled.Length(), pattern.size());
        for (const std::string& path : paths) {
            if (compiled.MatchesStartOf(path) != ReferenceMatch(pattern, path)) {
                ADD_FAILURE() << "pattern '" << pattern << "' path '" << path << "'";
            }
        }
    }
}

TEST(RobotsPattern, FindsRunsAfterPartialMatches)
{
    struct Case
    {
        const char* pattern;
        const char* path;
    };
    // Longer runs than the exhaustive table reaches, each first almost met and then met.
    const Case cases[] = {
        {"/*abab*c$", "/aabaabababxc"},
        {"/*aaab", "/aaaaaaab"},
        {"/x*abcabd*", "/xabcabcabd"},
        {"/*a*a*a*b", "/aaaaaaaaaaaaaaab"},
        {"/*.php$", "/a.php.php"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.pattern) + " | " + test.path);
        EXPECT_TRUE(RobotsPattern(test.pattern).MatchesStartOf(test.path));
        EXPECT_TRUE(ReferenceMatch(test.pattern, test.path));
        // One byte less and the last run is not there.
        const std::string cut(std::string_view(test.path).substr(0, std::string_view(test.path).size() - 1));
        EXPECT_EQ(RobotsPattern(test.pattern).MatchesStartOf(cut), ReferenceMatch(test.pattern, cut));
    }
}

} // namespace
} // namespace quorvane
