/*
 * Tests CrawlScope, built either from the folder of a start address or from given prefixes. It
 * checks which addresses the scope contains and which origins it lists.
 */
#include "check/CrawlScope.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

TEST(CrawlScope, HoldsTheStartFolderOrTheGivenPrefixes)
{
    struct Case
    {
        CrawlScope scope;
        const char* address;
        bool contains;
    };
    const CrawlScope folder = CrawlScope::FolderOf("http://h:81/docs/guide/index.html?x=/y/");
    const CrawlScope root = CrawlScope::FolderOf("https://h");
    const CrawlScope prefixes = CrawlScope::Prefixes({"http://a/one/", "http://b"});
    const std::vector<Case> cases{
        {folder, "http://h:81/docs/guide/", true},
        {folder, "http://h:81/docs/guide/deep/page.html", true},
        {folder, "http://h:81/docs/other.html", false},
        {folder, "http://h:82/docs/guide/x", false},
        {folder, "https://h:81/docs/guide/x", false},
        {root, "https://h/anything", true},
        {root, "https://h.evil/anything", false},
        {root, "http://h/anything", false},
        {prefixes, "http://a/one/two", true},
        {prefixes, "http://a/onetwo", false},
        {prefixes, "http://b/", true},
        {prefixes, "http://b:80/", false},
        {prefixes, "http://bb/", false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.address);
        EXPECT_EQ(test.scope.Contains(test.address), test.contains);
    }
    EXPECT_EQ(folder.Origins(), std::vector<std::string>{"http://h:81"});
    EXPECT_EQ(CrawlScope::Prefixes({"http://a/x/", "http://a/y/", "http://b/"}).Origins(),
              (std::vector<std::string>{"http://a", "http://b"}));
}

} // namespace
} // namespace quorvane
