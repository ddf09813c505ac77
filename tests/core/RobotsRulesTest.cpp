/*
 * Builds RobotsRules from robots.txt text and an agent name, then asks whether full URLs are
 * allowed. The cases cover group choice, longest-match precedence, "*" and "$" patterns, malformed
 * bytes, slow-to-match patterns and very large files.
 */
#include "reader/RobotsRules.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// "/privateer" passes because "/private/" must match as a prefix including its slash.
// "/doc.pdf?download" passes because "$" anchors at the end of the path plus query. In the named
// text, "Quorvane" picks the group listed as "quorvane", which also names another agent and ends
// its lines in CRLF.
TEST(RobotsRules, ChoosesTheGroupAndTheLongestMatchingRule)
{
    struct Case
    {
        const char* robots;
        const char* path;
        bool allowed;
    };
    const char* const groups = "# site rules\n"
                               "User-agent: *\n"
                               "Disallow: /private/\n"
                               "Disallow: /*.pdf$\n"
                               "Allow: /private/open/\n"
                               "Sitemap: http://h/sitemap.xml\n"
                               "\n"
                               "User-agent: other\n"
                               "Disallow: /\n";
    const char* const named = "User-agent: *\nDisallow: /\n\nUser-agent: otherbot\nUser-agent: quorvane\n"
                              "Disallow: /mine\r\nAllow: /mine/yours";
    const std::vector<Case> cases{
        {groups, "/", true},
        {groups, "/private/", false},
        {groups, "/private/x.html?q=1", false},
        {groups, "/privateer", true},
        {groups, "/private/open/x", true},
        {groups, "/doc.pdf", false},
        {groups, "/doc.pdf?download", true},
        {groups, "/a/b/c.pdf", false},
        {named, "/anything", true},
        {named, "/mine/x", false},
        {named, "/mine/yours/x", true},
        {"", "/x", true},
        {"User-agent: *\nDisallow:\n", "/x", true},
        {"Disallow: /\n", "/x", true}, // no group: no rule
        {"User-agent: *\nDisallow: /*/secret\n", "/a/b/secret/c", false},
        {"User-agent: *\nDisallow: /a*b*c$\n", "/aXbYc", false},
        {"User-agent: *\nDisallow: /a*b*c$\n", "/aXbYcd", true},
        {"User-agent: *\nDisallow: /a*b*c$\n", "/aXcYb", true},
        {"User-agent: *\nDisallow: /x\nAllow: /x\n", "/x", true}, // Allow wins a tie
        {"\xff\xfe garbage \x01 lines\nUser-agent: *\nDisallow: /g\n", "/g", false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.robots) + " | " + test.path);
        // The agent name is passed with different case from the group names, and the URL carries a
        // host and port that must not count toward the path.
        const RobotsRules rules(test.robots, "Quorvane");
        EXPECT_EQ(rules.Allows(std::string("http://h:8080") + test.path), test.allowed);
    }
}

// With 200 stars and a path of 2000 'a', the pattern almost matches at every split, so
// backtracking would not finish in test time.
TEST(RobotsRules, HostilePatternsStayQuick)
{
    // Many stars against a long path that almost matches: linear work per star, not exponential.
    std::string robots = "User-agent: *\nDisallow: /";
    for (int i = 0; i < 200; ++i) {
        robots += "*a";
    }
    robots += "b\n";
    const RobotsRules rules(robots, "Quorvane");
    EXPECT_TRUE(rules.Allows("http://h/" + std::string(2000, 'a')));

    // A file of a hundred thousand rules keeps only the first ones.
    std::string many = "User-agent: *\nDisallow: /first\n";
    // "/r10" still blocks while "/last" does not, so only a leading run of the rules is kept.
    for (int i = 0; i < 100'000; ++i) {
        many += "Disallow: /r" + std::to_string(i) + "\n";
    }
    many += "Disallow: /last\n";
    const RobotsRules capped(many, "Quorvane");
    EXPECT_FALSE(capped.Allows("http://h/first"));
    EXPECT_FALSE(capped.Allows("http://h/r10"));
    EXPECT_TRUE(capped.Allows("http://h/last"));
}

} // namespace
} // namespace quorvane
