/*
 * Tests LinkCollector, which fetches or is handed a page and lists the addresses its markup links
 * to and shows as images, and CollectPageValues, which it builds on. Most cases go through
 * Extract, which sets the collector's page address, pageText and contentType directly and calls
 * ExtractLinks, so no network is used. Two LinkLists receive links and images, each address once
 * in first-seen order. The cases cover resolving against the page or a base element, the kept
 * schemes, how values and references are read, what hides markup, damaged, huge and mis-encoded
 * pages, and stopping. The last tests use Parse against a loopback server.
 */
#include "reader/LinkCollector.h"

#include "reader/LinkList.h"
#include "reader/PageValues.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <stop_token>
#include <string>
#include <vector>

namespace quorvane {
namespace {

using test::LoopbackServer;
using test::Reply;
using Entries = std::vector<std::string>;

// The page address that cases resolve against unless they pass their own; relative values land
// under /docs/.
constexpr const char* kPage = "http://server/docs/page.html";

// The two lists that Extract returns, copied into vectors for comparison.
struct Extracted
{
    Entries links;
    Entries images;
};

// Runs the extraction on a page text as if it had been fetched from `address` with the
// Content-Type `contentType`.
Extracted
Extract(const std::string& page, const std::string& address = kPage, const std::string& contentType = "")
{
    // SetUrl gives the address that relative values resolve against. contentType is read only for
    // its charset, so an empty one leaves the encoding to the page itself.
    LinkCollector collector;
    collector.SetUrl(address);
    collector.pageText = page;
    collector.contentType = contentType;
    LinkList links;
    LinkList images;
    collector.ExtractLinks(links, images);
    EXPECT_TRUE(collector.pageText == page);
    // Extraction must leave pageText unchanged and cursor at 0. A later test runs ExtractLinks
    // twice on one collector.
    EXPECT_EQ(collector.cursor, 0u);
    return {links.Entries(), images.Entries()};
}

// One attribute value and the entries it must produce; an empty list means the value is dropped.
struct ValueCase
{
    std::string value;
    Entries listed;
};

// Puts each value into a link and an image and checks that both list it the same way.
void ExpectListedAs(const std::vector<ValueCase>& cases)
{
    // The link is double-quoted and the image single-quoted, so every value goes through both
    // quoting styles and both lists. A value holding the other kind of quote stays whole.
    for (const auto& c : cases) {
        SCOPED_TRACE("value [" + c.value + "]");
        const Extracted links = Extract("<a href=\"" + c.value + "\">");
        EXPECT_EQ(links.links, c.listed);
        EXPECT_EQ(Extract("<img src='" + c.value + "'>").images, c.listed);
    }
}

TEST(LinkCollector, ValuesResolveAgainstThePageAsABrowserDoes)
{
    // Dot segments collapse and cannot climb above the root. A scheme-relative value takes the
    // page's scheme, the scheme is lowercased and a default port is dropped. Spaces, non-ASCII
    // bytes and characters such as < > and the backtick are percent-encoded. Tab and CR are
    // removed rather than encoded. A full address inside the query stays as text.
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
    // A value that does not parse, such as an unclosed IPv6 bracket or a port above 65535, is
    // listed as written rather than dropped.
    ExpectListedAs({
        {"http://[bad/", {"http://[bad/"}},
        {"https://host:99999/", {"https://host:99999/"}},
        {"//", {"//"}},
    });
}

TEST(LinkCollector, OnlyHttpAndHttpsSchemesAreListed)
{
    // Scheme checks ignore case and a tab inside the scheme, and a reference that decodes to the
    // colon still forms a scheme. A scheme written inside a query does not count.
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
    // Leading and trailing whitespace is trimmed and references are decoded exactly once, so
    // &amp;amp; leaves &amp;. A semicolon-less named reference followed by = in a value, as
    // &copy=2, stays as written. A NUL reference becomes the replacement character.
    ExpectListedAs({
        {"\na\nb ", {"http://server/docs/a%20b"}},
        {"  x.html\r\n", {"http://server/docs/x.html"}},
        {"a?x=1&amp;y=2", {"http://server/docs/a?x=1&y=2"}},
        {"&#47;root.html", {"http://server/root.html"}},
        {"&#x2F;&#x2F;cdn.example/x", {"http://cdn.example/x"}},
        {"a&amp;amp;b", {"http://server/docs/a&amp;b"}},
        {"a&nbsp;b", {"http://server/docs/a%C2%A0b"}},
        {"caf&eacute;.html", {"http://server/docs/caf%C3%A9.html"}},
        {"&sol;root.html?a=1&copy=2", {"http://server/root.html?a=1&copy=2"}},
        {"a&#0;b", {"http://server/docs/a%EF%BF%BDb"}},
    });
}

TEST(LinkCollector, AttributeValuesAreReadAsHtmlReadsThem)
{
    struct Case
    {
        const char* page;
        Entries links;
    };
    // Names match without regard to case, spaces and newlines may surround the equals sign, and an
    // unquoted value may itself hold href= and quotes. The first of two href attributes wins, an
    // href without a value resolves to the page itself, and href= in plain text is no attribute.
    const Case cases[] = {
        {"<a href='a.html'>", {"http://server/docs/a.html"}},
        {"<a href=\"it's.html\">", {"http://server/docs/it's.html"}},
        {"<a href='say \"hi\".html'>", {"http://server/docs/say%20%22hi%22.html"}},
        {"<p>Don't miss</p><a href=\"a.html\">", {"http://server/docs/a.html"}},
        {"<A HREF=\"X.html\">", {"http://server/docs/X.html"}},
        {"<a href=docs/a.html>", {"http://server/docs/docs/a.html"}},
        {"<a href = \"b.html\"><a\nhref\n=\nc.html>",
         {"http://server/docs/b.html", "http://server/docs/c.html"}},
        {"<a href=href=\"b.html\">", {"http://server/docs/href=%22b.html%22"}},
        {"<a href=\"first.html\" HREF=\"second.html\">", {"http://server/docs/first.html"}},
        {"<a href>", {"http://server/docs/page.html"}},
        {"see href=\"text.html\" in prose", {}},
        // An unclosed quote runs to the end of the page, and a tag the end cuts off is no tag.
        {"<a href=\"a.html\"><a href='b.html\"><a href=\"c.html\">", {"http://server/docs/a.html"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        EXPECT_EQ(Extract(c.page).links, c.links);
    }
    // The src before the cut tag still counts and data-src never does, while the link that the
    // page's end cuts off yields nothing.
    const Extracted tail = Extract("<img src=\"a.gif\"><img data-src=\"b.gif\"><a href=\"x.html");
    EXPECT_EQ(tail.images, Entries{"http://server/docs/a.gif"});
    EXPECT_EQ(tail.links, Entries{});
}

TEST(LinkCollector, CommentsAndScriptsHideTheirValues)
{
    struct Case
    {
        const char* page;
        Entries links;
    };
    // An unclosed comment or script hides everything after it to the page's end. A script with a
    // src still ends at its own end tag, and a script start inside a comment is only comment text.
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

TEST(LinkCollector, CommentsThatBrowsersEndAtOnceHideNothingAfterThem)
{
    const Entries a{"http://server/docs/a.html"};
    const Entries ab{"http://server/docs/a.html", "http://server/docs/b.html"};
    struct Case
    {
        std::string page;
        Entries links;
    };
    // As in browsers, <!--> and <!---> close at once and <!----> is an empty comment. A second
    // <!-- inside a comment does not nest, so its --> ends the whole comment. An unclosed <!-- or
    // <!--- at the end hides nothing before it.
    std::vector<Case> cases = {
        {"<!--><a href=a.html>", a},
        {"<!---><a href=a.html>", a},
        {"<!--><a href=a.html><!---><a href=b.html><!-- --><!-- <a href=no.html> -->", ab},
        {"<p><!--->x<a href=a.html><!----><a href=b.html>", ab},
        {"<!-- <!--> <a href=a.html>", a},
        {"<a href=a.html><!--", a},
        {"<a href=a.html><!---", a},
        // Inside a value, script or the text of a textarea they are text, kept as written.
        {"<a href=\"x<!-->y\"><a href='<!--->'>",
         {"http://server/docs/x%3C!--%3Ey", "http://server/docs/%3C!---%3E"}},
        {"<script>s = '<!-->';</script><a href=a.html><style><!---></style><a href=b.html>", ab},
        {"<textarea><!--></textarea><a href=a.html>", a},
    };
    // Wherever the pieces that the page is read in end.
    for (const std::size_t filler : {1018, 1019, 1020, 1021, 1022, 1023, 1024, 65533, 65534, 65535, 65536}) {
        // The filler sizes run from just below to just past 1024 and 65536, so the short comments
        // start at each offset around those sizes. For 1020, the five bytes of <!--> occupy
        // offsets 1020 to 1024.
        cases.push_back({std::string(filler, 'x') + "<!--><a href=a.html><!---><a href=b.html>", ab});
        cases.push_back({"<p title='" + std::string(filler, 'x') + "'><!--><a href=a.html>", a});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page.substr(0, 80));
        EXPECT_EQ(Extract(c.page).links, c.links);
    }
}

TEST(LinkCollector, TheLastByteCountsAndATagCutByTheEndDoesNot)
{
    // Thirteen bytes: the complete tag followed by a NUL, which must not keep the tag before it
    // from counting.
    const std::string withNul("<a href=\"x\">\0", 13);
    struct Case
    {
        std::string page;
        Entries links;
    };
    // A tag that lacks its closing > at the very end yields nothing, even after a comment or a
    // script. A complete tag as the last bytes counts.
    const Case cases[] = {
        {"<a href=\"x\">", {"http://server/docs/x"}},
        {"<a href=x>", {"http://server/docs/x"}},
        {withNul, {"http://server/docs/x"}},
        {"<a href=\"x\"", {}},
        {"<a href=x", {}},
        {"a<!--b--><a href=\"y\" ", {}},
        {"<script></script><a href=\"z\"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        EXPECT_EQ(Extract(c.page).links, c.links);
    }
}

// The links and images expected from one page, checked together by ExpectPages.
struct PageCase
{
    std::string page;
    Entries links;
    Entries images;
};

// The same contentType applies to every case in one call, and every case resolves against kPage.
void ExpectPages(const std::vector<PageCase>& cases, const std::string& contentType = "")
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        const Extracted found = Extract(c.page, kPage, contentType);
        EXPECT_EQ(found.links, c.links);
        EXPECT_EQ(found.images, c.images);
    }
}

TEST(LinkCollector, OnlyTheMarkupsHrefSrcAndSrcsetAttributesCount)
{
    // Links come from href on a, area and link, and from href or xlink:href in SVG. Images come
    // from src on embedding and media elements, on image inputs, and from srcset. Srcset is
    // decoded first, and a candidate runs to whitespace with trailing commas dropped, so
    // y.gif,z.gif stays one. Data URLs and descriptors are dropped. A link whose rel holds only
    // preconnect or dns-prefetch yields nothing. Data- attributes, hreflang and lowsrc never
    // count.
    ExpectPages({
        {"<a href=a.html><area href=b.html><link rel=stylesheet href=c.css><svg><a href=\"d.svg\"/>"
         "<image xlink:href=\"e.png\"/></svg>",
         {"http://server/docs/a.html",
          "http://server/docs/b.html",
          "http://server/docs/c.css",
          "http://server/docs/d.svg",
          "http://server/docs/e.png"},
         {}},
        {"<img src=1.gif><script src=2.js></script><iframe src=3.html></iframe><audio src=4.ogg>"
         "<video src=5.webm><source src=6.webm></video><embed src=7.swf><input type=image src=8.png>"
         "<track src=9.vtt>",
         {},
         {"http://server/docs/1.gif",
          "http://server/docs/2.js",
          "http://server/docs/3.html",
          "http://server/docs/4.ogg",
          "http://server/docs/5.webm",
          "http://server/docs/6.webm",
          "http://server/docs/7.swf",
          "http://server/docs/8.png",
          "http://server/docs/9.vtt"}},
        {"<img src=a.gif srcset=\"a-2x.gif 2x, b.gif 480w,c.gif,, d(1).gif 1x\">"
         "<picture><source srcset=\"e.webp 1x, data:image/png;base64,AA== 2x, f.webp (max-width: 9px, 2x) "
         "3x\">",
         {},
         {"http://server/docs/a.gif",
          "http://server/docs/a-2x.gif",
          "http://server/docs/b.gif",
          "http://server/docs/c.gif",
          "http://server/docs/d(1).gif",
          "http://server/docs/e.webp",
          "http://server/docs/f.webp"}},
        // The attribute is decoded before it is split; a URL runs to the next blank.
        {"<img srcset=\" &#32;sp&#97;ce.gif&#44;&#32;x.gif 1x,y.gif,z.gif\">",
         {},
         {"http://server/docs/space.gif", "http://server/docs/x.gif", "http://server/docs/y.gif,z.gif"}},
        {"<div data-href=\"x.html\" hreflang=en><img data-src=y.gif data-srcset=z.gif lowsrc=l.gif>", {}, {}},
        {"<pre><code>&lt;a href=\"x.html\"&gt;</code></pre><p>Write href=\"y.html\" or src='z.gif'.</p>",
         {},
         {}},
        {"<link rel=preconnect href=//cdn.example><link rel=\" DNS-Prefetch \" href=//dns.example>"
         "<link rel=\"preconnect dns-prefetch\" href=//both.example><link rel=\"preconnect preload\" "
         "href=p.js>"
         "<link rel=icon href=i.png><a rel=preconnect href=a.html>",
         {"http://server/docs/p.js", "http://server/docs/i.png", "http://server/docs/a.html"},
         {}},
    });
}

TEST(LinkCollector, CommentsScriptsStylesAndTextOfTitleAndTextareaHideMarkup)
{
    // The content of script, style, title, textarea, xmp and iframe is text, so tags inside it
    // give nothing. An end tag must name the element exactly, though case and a space before > may
    // differ. Plaintext runs to the page's end. The iframe's own src is still listed as an image.
    ExpectPages({
        {"<script src=app.js>var s = \"</div><a href='no.html'>\"; if (a < b) go();</script><a "
         "href=yes.html>",
         {"http://server/docs/yes.html"},
         {"http://server/docs/app.js"}},
        {"<style>p { background: url(no.gif) } <a href=no.html></style><a href=yes.html>",
         {"http://server/docs/yes.html"},
         {}},
        {"<title>Use <a href=no.html> and <p><div><img src=no.gif></title><a href=yes.html>",
         {"http://server/docs/yes.html"},
         {}},
        {"<textarea><a href=no.html><!-- </textarea><a href=yes.html> --></TEXTAREA>",
         {"http://server/docs/yes.html"},
         {}},
        {"<title>a</titles><a href=no.html></title ><a href=yes.html>", {"http://server/docs/yes.html"}, {}},
        {"<iframe src=f.html><a href=no.html></iframe><xmp><a href=no.html></xmp><a href=yes.html>",
         {"http://server/docs/yes.html"},
         {"http://server/docs/f.html"}},
        {"<a href=yes.html><plaintext><a href=no.html></plaintext><a href=no2.html>",
         {"http://server/docs/yes.html"},
         {}},
        {"<!-- <a href=no.html> --><a href=yes.html><!-- unclosed <a href=no2.html>",
         {"http://server/docs/yes.html"},
         {}},
    });
}

TEST(LinkCollector, BrokenPagesYieldWhatComesBeforeTheDamage)
{
    const std::string nul(1, '\0');
    std::string deep;
    // 100,000 nested divs followed by 100,000 stray > characters; neither the depth nor the junk
    // text may stop the link after them.
    for (int i = 0; i < 100'000; ++i) {
        deep += "<div>";
    }
    // libxml2 compares each attribute's name with all before it; this took minutes unchecked.
    std::string crowded = "<a href=first.html";
    for (int i = 0; i < 200'000; ++i) {
        crowded += " a" + std::to_string(i) + "=1";
    }
    // 300 tags, each with 300 attributes that have no value, are a second shape of crowding that
    // the final link must get through.
    std::string crowdedTags;
    for (int tag = 0; tag < 300; ++tag) {
        crowdedTags += "<p";
        for (int i = 0; i < 300; ++i) {
            crowdedTags += " b" + std::to_string(i);
        }
        crowdedTags += ">";
    }
    // Content after </html> still counts, and a < in text that does not start a tag is skipped. A
    // NUL in a value becomes the replacement character, and one inside an attribute name makes it
    // another name. The crowded tag keeps its first href, but src=late.gif is not listed.
    ExpectPages({
        {"</p></div></body></html><a href=a.html>", {"http://server/docs/a.html"}, {}},
        {"<html><body></body></html><a href=late.html><!-- c --><a href=later.html>",
         {"http://server/docs/late.html", "http://server/docs/later.html"},
         {}},
        {"<p>1 < 2 <a href=x.html> 3 <4 <> </ > <img src=y.gif>",
         {"http://server/docs/x.html"},
         {"http://server/docs/y.gif"}},
        {"<a href=\"a" + nul + "b.html\"><a hr" + nul + "ef=c.html>" + nul + "<a href=d.html>",
         {"http://server/docs/a%EF%BF%BDb.html", "http://server/docs/d.html"},
         {}},
        {deep + "<a href=deep.html>" + std::string(100'000, '>') + "</span></p><a href=after.html>",
         {"http://server/docs/deep.html", "http://server/docs/after.html"},
         {}},
        {crowded + " src=late.gif><a href=after.html>" + crowdedTags + "<a href=last.html>",
         {"http://server/docs/first.html", "http://server/docs/after.html", "http://server/docs/last.html"},
         {}},
    });
}

TEST(LinkCollector, LongStartTagsEndWhereTheirMarkupEnds)
{
    // 3 << 20 is 3,145,728 bytes, so each case below holds a value of more than 3 MB.
    const std::string x(3 << 20, 'x');
    std::string eacute;
    std::string eacuteListed = "http://server/docs/";
    for (int i = 0; i < 3'000; ++i) {
        eacute += "\xC3\xA9";
        eacuteListed += "%C3%A9";
    }
    // 40 attributes of 100,000 bytes each make about 4 MB in one start tag, before the src that
    // must still be found.
    std::string manyLong = "<p";
    for (int i = 0; i < 40; ++i) {
        manyLong += " t" + std::to_string(i) + "=\"" + std::string(100'000, 'y') + "\"";
    }
    std::string quotes;
    // 300,000 pairs of ' and >, 600,000 bytes, all inside one double-quoted value.
    for (int i = 0; i < 300'000; ++i) {
        quotes += "'>";
    }
    // An unquoted value ends at whitespace, so the second case's value stops before " >". In the
    // third case the 3,000 two-byte characters become 3,000 escapes of six characters each.
    ExpectPages({
        {"<a href=\"" + x + "\"><a href=after.html>",
         {"http://server/docs/" + x, "http://server/docs/after.html"},
         {}},
        {"<a href=" + x + " ><img src=after.gif>",
         {"http://server/docs/" + x},
         {"http://server/docs/after.gif"}},
        {"<a href=\"" + eacute + "\"><a href=after.html>",
         {eacuteListed, "http://server/docs/after.html"},
         {}},
        {manyLong + " src=last.gif><a href=after.html>",
         {"http://server/docs/after.html"},
         {"http://server/docs/last.gif"}},
        // Either quote hides the other and '>' until it closes.
        {"<a title=\"" + quotes + "\" href=a.html><img alt='\">' src=b.gif>",
         {"http://server/docs/a.html"},
         {"http://server/docs/b.gif"}},
        // A value that never closes hides the rest of the page, as the end of the page cuts its tag.
        {"<a href=a.html><a href=\"" + x + "<a href=b.html>", {"http://server/docs/a.html"}, {}},
    });
}

TEST(LinkCollector, BytesThatAreNotUtf8AroundLinksChangeNothingElse)
{
    // The percent-encoded replacement character, which each invalid byte in a value turns into.
    const std::string fffd = "%EF%BF%BD";
    std::vector<PageCase> cases;
    // Runs shorter than a piece read at once, longer than one, and longer than many.
    for (const std::size_t size : {std::size_t{1'000}, std::size_t{70'000}, std::size_t{300'000}}) {
        const std::string ff(size, '\xFF');
        const std::string nul(size, '\0');
        // Invalid bytes and NULs outside tags must not move or hide the links. The two invalid
        // bytes in the second value give two replacement characters.
        cases.push_back(
            {ff + "<a href=a.html>" + nul + "<a href=\"\xFF\xFF" + "b.html\">" + ff + "<img src=c.gif>" + ff,
             {"http://server/docs/a.html", "http://server/docs/" + fffd + fffd + "b.html"},
             {"http://server/docs/c.gif"}});
        cases.push_back({std::string(size, ' ') + "x" + ff + "<a href=a.html>" + std::string(size, '\n') +
                             "<a href=b.html>",
                         {"http://server/docs/a.html", "http://server/docs/b.html"},
                         {}});
        // Invalid runs inside title, script, textarea and comments must not change where those
        // elements end.
        cases.push_back(
            {"<title>" + ff + "<a href=no.html>" + ff + "</title><a href=a.html><script>" + ff +
                 "<a href=no.html>" + nul + "</script><a href=b.html><textarea>" + ff + "</textarea>" + ff +
                 "<!--" + ff + "<a href=no.html>" + ff + "-->" + ff + "&amp;" + ff + "<a href=c.html>",
             {"http://server/docs/a.html", "http://server/docs/b.html", "http://server/docs/c.html"},
             {}});
        // Comments, script and style end where they ended, whatever runs they hold.
        cases.push_back(
            {"<!--" + ff + "-" + ff + "->" + ff + "--" + ff + ">" + ff + "--!" + ff + "><a href=no.html>" +
                 ff + "--><a href=a.html><script>" + ff + "</scr" + ff + "ipt><a href=no.html>" + ff +
                 "</SCRIPT" + ff + "><a href=b.html><style>" + ff + "<" + ff + "/style><a href=no.html>" +
                 ff + "</style ><a href=c.html>",
             {"http://server/docs/a.html", "http://server/docs/b.html", "http://server/docs/c.html"},
             {}});
        // Plaintext still hides the rest of the page when invalid runs follow it.
        cases.push_back(
            {"<a href=a.html><plaintext>" + ff + "<a href=no.html>" + ff, {"http://server/docs/a.html"}, {}});
    }
    // Script that holds "</" reads on to the end of what the parser has; a piece that cut a character
    // there once had the rest of the page read as latin-1.
    for (const std::string stray : {"</b>", "</bb>", "</bbb>"}) {
        // Each stray end tag in the script is followed by 400 invalid bytes. The link after the
        // script must still read its two-byte character as UTF-8, and its lone invalid byte
        // becomes the replacement.
        cases.push_back({"<script>" + stray + std::string(400, '\xFF') + "</script><a href=\xFF\xC3\xA9>",
                         {"http://server/docs/" + fffd + "%C3%A9"},
                         {}});
    }
    ExpectPages(cases);
}

TEST(LinkCollector, PageBytesAreDecodedByTheirEncoding)
{
    const Entries ete{"http://server/docs/%C3%A9t%C3%A9.html"};
    const std::string latin1 = "<a href=\"\xE9t\xE9.html\">";
    const std::string utf8 = "<a href=\"\xC3\xA9t\xC3\xA9.html\">";
    struct Case
    {
        std::string page;
        std::string contentType;
        Entries links;
    };
    // A header charset, a meta charset, or an http-equiv meta after a title in the head decodes
    // the single-byte page, and the label latin1 is accepted. A meta after body content is
    // ignored, and an unknown meta charset is passed over for the next. A UTF-16 page with its
    // mark yields the same link, as does a shift_jis one.
    const Case cases[] = {
        {utf8, "", ete},
        {utf8, "text/html; charset=UTF-8", ete},
        {latin1, "text/html; charset=ISO-8859-1", ete},
        {latin1, "text/html;charset=\"latin1\"", ete},
        {"<meta charset=\"iso-8859-1\">" + latin1, "", ete},
        {"<head><title>t</title><meta http-equiv=Content-Type content=\"text/html; charset=windows-1252\">" +
             latin1,
         "text/html",
         ete},
        // Undeclared bytes are read as UTF-8, where a lone é is no character.
        {latin1, "", {"http://server/docs/%EF%BF%BDt%EF%BF%BD.html"}},
        {"<meta charset=utf-8>" + latin1 + utf8, "", {"http://server/docs/%EF%BF%BDt%EF%BF%BD.html", ete[0]}},
        // The header comes before the meta element, and a byte-order mark before both.
        {"<meta charset=iso-8859-1>" + utf8, "text/html; charset=utf-8", ete},
        {"\xEF\xBB\xBF" + utf8, "text/html; charset=iso-8859-1", ete},
        {std::string("\xFF\xFE<\0a\0 \0h\0r\0e\0f\0=\0\xE9\0t\0\xE9\0.\0h\0t\0m\0l\0>\0", 36), "", ete},
        {"<body><meta charset=iso-8859-1>" + latin1, "", {"http://server/docs/%EF%BF%BDt%EF%BF%BD.html"}},
        {"<meta charset=\"no-such-thing\"><meta charset=latin1>" + latin1, "", ete},
        {"<a href=\"\x80.html\">", "text/html; charset=windows-1252", {"http://server/docs/%E2%82%AC.html"}},
        {"<meta charset=shift_jis><a href=\"\x83\x65.html\">", "", {"http://server/docs/%E3%83%86.html"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contentType + " " + c.page);
        EXPECT_EQ(Extract(c.page, kPage, c.contentType).links, c.links);
    }
}

TEST(LinkCollector, TheResponsesCharsetDecodesTheFetchedPage)
{
    // Parse fetches through the server, so the charset comes from the response header, which is
    // kept in contentType.
    LoopbackServer server;
    Reply reply = Reply::Html(200, "<a href=\"\xE9t\xE9.html\">");
    reply.contentType = "text/html; charset=iso-8859-1";
    server.Route("/latin1", reply);
    LinkCollector collector;
    collector.SetUrl(server.Url("/latin1"));
    LinkList links;
    LinkList images;
    collector.Parse(links, images);
    EXPECT_EQ(collector.contentType, "text/html; charset=iso-8859-1");
    EXPECT_EQ(links.Entries(), Entries{server.Url("/%C3%A9t%C3%A9.html")});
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
    // A pre-filled entry keeps its place ahead of new ones. The second ExtractLinks adds nothing,
    // since every address is already present.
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
        // n = (7k + k/300) mod 300 visits all 300 names in a scattered order; k = 301 gives (2107
        // + 1) mod 300 = 8. Even k writes the name plainly and odd k prefixes ./, so duplicates
        // are spelled differently.
        const auto n = static_cast<std::size_t>((k * 7 + k / 300) % 300);
        const std::string name = "p" + std::to_string(n) + ".html";
        page += k % 2 == 0 ? "<a href=\"" + name + "\">" : "<a href='./" + name + "'>";
        if (!linked[n]) {
            linked[n] = true;
            links.push_back("http://server/docs/" + name);
        }
        // Every third k adds an image written with a rooted path, so images repeat with a
        // different stride from links.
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

TEST(LinkCollector, LargePagesListTheSameAsSmallOnesAndALateBaseStillCounts)
{
    // From 1 MB on, values resolve while the page is still being read.
    for (const std::size_t filler : {std::size_t{10}, std::size_t{100}}) {
        SCOPED_TRACE(filler);
        std::string page;
        Entries links;
        Entries images;
        // With filler 100 each link takes over 120 bytes and the page passes 2 MB; with 10 it
        // stays under 1 MB. Images come every seventh k, and the 1,000 multiples of 7 below 7,000
        // hit each remainder mod 1,000 once, since 7 and 1,000 share no factor.
        for (int k = 0; k < 20'000; ++k) {
            const std::string n = std::to_string(k % 1'000);
            page += "<a href=\"p" + n + ".html\">" + std::string(filler, 'x') + "</a>";
            if (k < 1'000) {
                links.push_back("http://server/b/p" + n + ".html");
            }
            if (k % 7 == 0) {
                page += "<img src='i" + n + ".gif'>";
                if (k < 7'000) {
                    images.push_back("http://server/b/i" + n + ".gif");
                }
            }
        }
        // The base at the very end still rebases every value before it, and its own href is listed
        // as a link.
        page += "<base href=\"/b/\"><a href=last.html>";
        links.push_back("http://server/b/");
        links.push_back("http://server/b/last.html");
        const Extracted found = Extract(page);
        EXPECT_EQ(found.links, links);
        EXPECT_EQ(found.images, images);
    }
}

TEST(LinkCollector, AStopEndsTheExtractionOfAnyPage)
{
    // Small pages and large ones, whose values resolve on a thread of their own.
    for (const int count : {10, 200'000}) {
        SCOPED_TRACE(count);
        std::string page;
        for (int k = 0; k < count; ++k) {
            page += "<a href=\"p" + std::to_string(k) + ".html\">x</a>";
        }
        // The stop is requested before the call, so neither the small page nor the one with
        // 200,000 links may list anything.
        std::stop_source stop;
        stop.request_stop();
        LinkList links;
        LinkList images;
        CollectPageValues(page, "text/html", "http://server/", links, images, {}, stop.get_token());
        EXPECT_TRUE(links.IsEmpty()) << links.Size();
    }
}

TEST(LinkCollector, TheFirstBaseTagWithAnHrefIsTheBase)
{
    struct Case
    {
        const char* page;
        Entries links;
    };
    // Only the first base with an href counts, and for every value in the page; later bases are
    // listed as links. A relative base resolves against the page and then against itself, giving
    // /docs/d/d/. A javascript: or cut-off base is ignored, an unparsable one is listed but not
    // used, and basefont's href is an ordinary link.
    const Case cases[] = {
        {"<base href=\"http://other/sub/\"><a href=\"x.html\">",
         {"http://other/sub/", "http://other/sub/x.html"}},
        // The base counts for the whole page, values before it included.
        {"<a href=\"x.html\"><BASE HREF='../lib/'>", {"http://server/lib/x.html", "http://server/lib/"}},
        {"<base target=\"_top\"><base href=\"/b/\"><base href=\"/c/\"><a href=\"\">",
         {"http://server/b/", "http://server/c/"}},
        {"<base href=\"/b/?q=1#f\"><a href=\"#top\"><a href=\"?p=2\">",
         {"http://server/b/?q=1#f", "http://server/b/?q=1#top", "http://server/b/?p=2"}},
        {"<base href=/u/><a href=\"x\">", {"http://server/u/", "http://server/u/x"}},
        {"<base href = \"d/\" /><a href=x>", {"http://server/docs/d/d/", "http://server/docs/d/x"}},
        {"<base data-href=\"/x/\" href=\"/y/\"><a href=z>", {"http://server/y/", "http://server/y/z"}},
        {"<basefont href=\"/f/\"><a href=z>", {"http://server/f/", "http://server/docs/z"}},
        {"<a href=z><base href=\"/cut/", {"http://server/docs/z"}},
        {"<!-- <base href=\"/hidden/\"> --><a href=\"x\">", {"http://server/docs/x"}},
        {"<base href=\"javascript:x\"><a href=\"x\">", {"http://server/docs/x"}},
        {"<base href=\"http://[bad/\"><a href=\"x\">", {"http://[bad/", "http://server/docs/x"}},
        {"<base href=\"&#x2F;e/\"><a href=\"x\">", {"http://server/e/", "http://server/e/x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        EXPECT_EQ(Extract(c.page).links, c.links);
    }
    // The base applies to image values too.
    EXPECT_EQ(Extract("<base href=\"/i/\"><img src=\"a.gif\">").images, Entries{"http://server/i/a.gif"});
}

TEST(LinkCollector, WithoutAnAbsolutePageAddressOnlyAbsoluteValuesResolve)
{
    // With an empty page address a relative value is kept as written, an empty one is dropped, and
    // an absolute one is still normalized.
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
    // The links of a 404 page are not used, and errorText names the address. The entry already in
    // the image list is kept, and the second Parse sends no request.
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
