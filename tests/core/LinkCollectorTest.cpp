#include "reader/LinkCollector.h"

#include "reader/LinkList.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvane {
namespace {

using test::LoopbackServer;
using test::Reply;
using Entries = std::vector<std::string>;

constexpr const char* kPage = "http://server/docs/page.html";

struct Extracted
{
    Entries links;
    Entries images;
};

// Runs the extraction on a page text as if it had been fetched from `address`.
Extracted Extract(const std::string& page, const std::string& address = kPage)
{
    LinkCollector collector;
    collector.SetUrl(address);
    collector.pageText = page;
    LinkList links;
    LinkList images;
    collector.ExtractLinks(links, images);
    EXPECT_TRUE(collector.pageText == page);
    EXPECT_EQ(collector.cursor, 0u);
    return {links.Entries(), images.Entries()};
}

struct ValueCase
{
    std::string value;
    Entries listed;
};

// Puts each value into a link and an image and checks that both list it the same way.
void ExpectListedAs(const std::vector<ValueCase>& cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE("value [" + c.value + "]");
        const Extracted links = Extract("<a href=\"" + c.value + "\">");
        EXPECT_EQ(links.links, c.listed);
        EXPECT_EQ(Extract("<img src='" + c.value + "'>").images, c.listed);
    }
}

TEST(LinkCollector, ValuesResolveAgainstThePageAsABrowserDoes)
{
    ExpectListedAs({
        {"x.html", {"http://server/docs/x.html"}},
        {"/img/a.gif", {"http://server/img/a.gif"}},
        {"../a.html", {"http://server/a.html"}},
        {"../../../a.html", {"http://server/a.html"}},
        {"a/./b/../c.html", {"http://server/docs/a/c.html"}},
        {"", {"http://server/docs/page.html"}},
        {"#top", {"http://server/docs/page.html#top"}},
        {"?p=2", {"http://server/docs/page.html?p=2"}},
        {"//cdn.example/x.js", {"http://cdn.example/x.js"}},
        {"HTTP://other/x", {"http://other/x"}},
        {"https://other/x", {"https://other/x"}},
        {"http://other:80/x", {"http://other/x"}},
        {"a b.html", {"http://server/docs/a%20b.html"}},
        {"q?a=b c#d e", {"http://server/docs/q?a=b%20c#d%20e"}},
        {"caf\xC3\xA9.html", {"http://server/docs/caf%C3%A9.html"}},
        {"a<b>`c`.html", {"http://server/docs/a%3Cb%3E%60c%60.html"}},
        {"a\tb\rc", {"http://server/docs/abc"}},
        {"go.php?to=http://x", {"http://server/docs/go.php?to=http://x"}},
    });
}

TEST(LinkCollector, UnparsableValuesAreListedAsWritten)
{
    ExpectListedAs({
        {"http://[bad/", {"http://[bad/"}},
        {"https://host:99999/", {"https://host:99999/"}},
        {"//", {"//"}},
    });
}

TEST(LinkCollector, OnlyHttpAndHttpsSchemesAreListed)
{
    ExpectListedAs({
        {"mailto:someone@example.org", {}},
        {"MailTo:someone", {}},
        {"javascript:void(0)", {}},
        {"JavaScript:go()", {}},
        {"tel:+123", {}},
        {"data:image/gif;base64,R0lGOD==", {}},
        {"ftp://server/file", {}},
        {"file:///etc/passwd", {}},
        {"java\tscript:go()", {}},
        {"javascript&#58;go()", {}},
        {"go.php?to=mailto:x", {"http://server/docs/go.php?to=mailto:x"}},
        {"Https://other/", {"https://other/"}},
    });
}

TEST(LinkCollector, ValuesAreTrimmedAndCharacterReferencesDecodedOnce)
{
    ExpectListedAs({
        {"\na\nb ", {"http://server/docs/a%20b"}},
        {"  x.html\r\n", {"http://server/docs/x.html"}},
        {"a?x=1&amp;y=2", {"http://server/docs/a?x=1&y=2"}},
        {"&#47;root.html", {"http://server/root.html"}},
        {"&#x2F;&#x2F;cdn.example/x", {"http://cdn.example/x"}},
        {"a&amp;amp;b", {"http://server/docs/a&amp;b"}},
        {"a&nbsp;b", {"http://server/docs/a&nbsp;b"}},
    });
}

TEST(LinkCollector, EachValueEndsAtItsOwnKindOfQuote)
{
    struct Case
    {
        const char* page;
        Entries links;
    };
    const Case cases[] = {
        {"<a href='a.html'>", {"http://server/docs/a.html"}},
        {"<a href=\"it's.html\">", {"http://server/docs/it's.html"}},
        {"<a href='say \"hi\".html'>", {"http://server/docs/say%20%22hi%22.html"}},
        {"<p>Don't miss</p><a href=\"a.html\">", {"http://server/docs/a.html"}},
        {"<A HREF=\"X.html\">", {"http://server/docs/X.html"}},
        {"<a href = \"a.html\"><a href=a.html>", {}},
        {"<a href=href=\"b.html\">", {"http://server/docs/b.html"}},
        {"see href=\"text.html\" in prose", {"http://server/docs/text.html"}},
        // An unclosed value ends the pass: nothing after it can be told apart from the value.
        {"<a href=\"a.html\"><a href='b.html\"><a href=\"c.html\">", {"http://server/docs/a.html"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        EXPECT_EQ(Extract(c.page).links, c.links);
    }
    const Extracted tail = Extract("<img src=\"a.gif\"><img data-src=\"b.gif\"><a href=\"x.html");
    EXPECT_EQ(tail.images, (Entries{"http://server/docs/a.gif", "http://server/docs/b.gif"}));
    EXPECT_EQ(tail.links, Entries{});
    EXPECT_EQ(Extract("<img srcset=\"a.gif 2x\">").images, Entries{});
}

TEST(LinkCollector, CommentsAndScriptsHideTheirValues)
{
    struct Case
    {
        const char* page;
        Entries links;
    };
    const Case cases[] = {
        {"<!-- <a href=\"c.html\"> --><a href=\"a.html\">", {"http://server/docs/a.html"}},
        {"<script>x='<a href=\"s.html\">'</script><a href=\"a.html\">", {"http://server/docs/a.html"}},
        {"<SCRIPT src=\"s.js\"></SCRIPT><a href=\"a.html\">", {"http://server/docs/a.html"}},
        {"<!-- <script> --><a href=\"a.html\">", {"http://server/docs/a.html"}},
        {"<a href=\"a.html\"><!-- unclosed <a href=\"b.html\">", {"http://server/docs/a.html"}},
        {"<a href=\"a.html\"><script> <a href=\"b.html\">", {"http://server/docs/a.html"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        EXPECT_EQ(Extract(c.page).links, c.links);
    }
}

TEST(LinkCollector, NoByteOfThePageIsLost)
{
    const std::string withNul("<a href=\"x\">\0", 13);
    struct Case
    {
        std::string page;
        Entries links;
    };
    const Case cases[] = {
        {"<a href=\"x\">", {"http://server/docs/x"}},
        {withNul, {"http://server/docs/x"}},
        {"<a href=\"x\"", {"http://server/docs/x"}},
        {"a<!--b--><a href=\"y\"", {"http://server/docs/y"}},
        {"<script></script><a href=\"z\"", {"http://server/docs/z"}},
        {"<a href=\"\"", {"http://server/docs/page.html"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        EXPECT_EQ(Extract(c.page).links, c.links);
    }
}

TEST(LinkCollector, ListsHoldEachAddressOnceInPageOrder)
{
    const Extracted found = Extract("<a href=\"b.html\"><a href=\"a.html\"><a href=\"./b.html\">"
                                    "<a href=\"/docs/a.html\"><a href=\"A.html\"><img src=\"a.html\">"
                                    "<img src=\"a.html\">");
    EXPECT_EQ(
        found.links,
        (Entries{"http://server/docs/b.html", "http://server/docs/a.html", "http://server/docs/A.html"}));
    EXPECT_EQ(found.images, Entries{"http://server/docs/a.html"});

    LinkCollector collector;
    collector.SetUrl(kPage);
    collector.pageText = "<a href=\"new.html\"><a href=\"old.html\"><img src=\"i.gif\">";
    LinkList links;
    LinkList images;
    links.AddIfAbsent("http://server/docs/old.html");
    collector.ExtractLinks(links, images);
    collector.ExtractLinks(links, images);
    EXPECT_EQ(links.Entries(), (Entries{"http://server/docs/old.html", "http://server/docs/new.html"}));
    EXPECT_EQ(images.Entries(), Entries{"http://server/docs/i.gif"});
}

TEST(LinkCollector, ManyInterleavedValuesKeepFirstOccurrenceOrder)
{
    // Enough values that repeats and differently written duplicates lie far apart, with links and
    // images interleaved.
    std::string page;
    Entries links;
    Entries images;
    std::vector<bool> linked(300);
    std::vector<bool> shown(300);
    for (int k = 0; k < 2'000; ++k) {
        const auto n = static_cast<std::size_t>((k * 7 + k / 300) % 300);
        const std::string name = "p" + std::to_string(n) + ".html";
        page += k % 2 == 0 ? "<a href=\"" + name + "\">" : "<a href='./" + name + "'>";
        if (!linked[n]) {
            linked[n] = true;
            links.push_back("http://server/docs/" + name);
        }
        if (k % 3 == 0) {
            page += "<img src=\"/docs/" + name + "\">";
            if (!shown[n]) {
                shown[n] = true;
                images.push_back("http://server/docs/" + name);
            }
        }
    }
    const Extracted found = Extract(page);
    EXPECT_EQ(found.links, links);
    EXPECT_EQ(found.images, images);
}

TEST(LinkCollector, TheFirstBaseTagWithAnHrefIsTheBase)
{
    struct Case
    {
        const char* page;
        Entries links;
    };
    const Case cases[] = {
        {"<base href=\"http://other/sub/\"><a href=\"x.html\">",
         {"http://other/sub/", "http://other/sub/x.html"}},
        // The base counts for the whole page, values before it included.
        {"<a href=\"x.html\"><BASE HREF='../lib/'>", {"http://server/lib/x.html", "http://server/lib/"}},
        {"<base target=\"_top\"><base href=\"/b/\"><base href=\"/c/\"><a href=\"\">",
         {"http://server/b/", "http://server/c/"}},
        {"<base href=\"/b/?q=1#f\"><a href=\"#top\"><a href=\"?p=2\">",
         {"http://server/b/?q=1#f", "http://server/b/?q=1#top", "http://server/b/?p=2"}},
        {"<base href=/u/><a href=\"x\">", {"http://server/u/x"}},
        {"<!-- <base href=\"/hidden/\"> --><a href=\"x\">", {"http://server/docs/x"}},
        {"<base href=\"javascript:x\"><a href=\"x\">", {"http://server/docs/x"}},
        {"<base href=\"http://[bad/\"><a href=\"x\">", {"http://[bad/", "http://server/docs/x"}},
        {"<base href=\"&#x2F;e/\"><a href=\"x\">", {"http://server/e/", "http://server/e/x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        EXPECT_EQ(Extract(c.page).links, c.links);
    }
    EXPECT_EQ(Extract("<base href=\"/i/\"><img src=\"a.gif\">").images, Entries{"http://server/i/a.gif"});
}

TEST(LinkCollector, WithoutAnAbsolutePageAddressOnlyAbsoluteValuesResolve)
{
    const Extracted found = Extract("<a href=\"x.html\"><a href=\"\"><a href=\"HTTP://h/a\">", "");
    EXPECT_EQ(found.links, (Entries{"x.html", "http://h/a"}));
}

TEST(LinkCollector, ParseFetchesOnceAndResolvesAgainstTheFinalAddress)
{
    LoopbackServer server;
    server.Route("/docs", Reply::Redirect(301, "/docs/"));
    server.Route("/docs/",
                 Reply::Html(200,
                             "<A HREF=\"x.html\">\n<a href=\"/top.html\"><img src=\"../i.gif\">"
                             "<a href=\"mailto:me@example.org\">"));
    LinkCollector collector;
    collector.SetUrl(server.Url("/docs"));
    LinkList links;
    LinkList images;
    collector.Parse(links, images);
    EXPECT_TRUE(collector.fetched);
    EXPECT_FALSE(collector.failed);
    EXPECT_EQ(links.Entries(), (Entries{server.Url("/docs/x.html"), server.Url("/top.html")}));
    EXPECT_EQ(images.Entries(), Entries{server.Url("/i.gif")});
    collector.Parse(links, images);
    EXPECT_EQ(links.Size(), 2u);
    EXPECT_EQ(images.Size(), 1u);
    EXPECT_EQ(server.Hits("/docs"), 1);
    EXPECT_EQ(server.Hits("/docs/"), 1);
}

TEST(LinkCollector, FailedFetchLeavesTheListsAloneAndIsNotRetried)
{
    LoopbackServer server;
    server.Route("/missing", Reply::Html(404, "<a href=\"x.html\">"));
    LinkCollector collector;
    collector.SetUrl(server.Url("/missing"));
    LinkList links;
    LinkList images;
    images.AddIfAbsent("kept");
    collector.Parse(links, images);
    collector.Parse(links, images);
    EXPECT_TRUE(collector.fetched);
    EXPECT_TRUE(collector.failed);
    EXPECT_EQ(collector.errorText, "Error fetching resource" + server.Url("/missing"));
    EXPECT_TRUE(links.IsEmpty());
    EXPECT_EQ(images.Entries(), Entries{"kept"});
    EXPECT_EQ(server.Hits("/missing"), 1);
}

} // namespace
} // namespace quorvane
