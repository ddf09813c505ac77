#include "reader/LinkCollector.h"
#include "reader/LinkList.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kMegabyte = std::size_t{1} << 20;
constexpr std::size_t kLinksPerMegabyte = 10'000;

// `n` in `width` digits. Numbers on the page have one width whatever its size, so that a larger page
// is more of the same page and not one whose values grow longer as their count grows.
std::string Number(std::size_t n, int width = 7)
{
    char digits[24];
    std::snprintf(digits, sizeof digits, "%0*zu", width, n);
    return digits;
}

// A link value in one of the forms pages use; `n` makes it distinct.
std::string LinkValue(std::size_t n)
{
    const std::string number = Number(n);
    switch (n % 5) {
    case 0:
        return "docs/page" + number + ".html";
    case 1:
        return "/section/" + number + "/index.html";
    case 2:
        return "https://other" + Number(n % 97, 2) + ".example/path/" + number + "?a=1&amp;b=2";
    case 3:
        return "../up/" + number + ".html#part";
    default:
        return " item.php?id=" + number + "&amp;view=full\n";
    }
}

// A page of `megabytes` MB with 10,000 links per MB, every second one a repeat of an earlier one
// chosen at random, with images, comments, scripts and running text between them. Of the distinct
// values, four in five are plain relative or absolute addresses and one in five needs libcurl.
std::string MakePage(std::size_t megabytes)
{
    const std::size_t linkCount = megabytes * kLinksPerMegabyte;
    std::vector<std::string> pieces;
    pieces.reserve(linkCount);
    std::size_t markupSize = 0;
    std::uint64_t mix = 88172645463325252u;
    for (std::size_t k = 0; k < linkCount; ++k) {
        std::size_t n = k / 2;
        if (k % 2 == 1) {
            mix ^= mix << 13;
            mix ^= mix >> 7;
            mix ^= mix << 17;
            n = static_cast<std::size_t>(mix % (k / 2 + 1));
        }
        std::string piece = "<li><a href=\"" + LinkValue(n) + "\">Entry " + Number(k) + "</a>";
        if (k % 20 == 0) {
            piece += "<img src='/img/" + Number(k % 1000, 3) + ".gif' alt=''>";
        }
        if (k % 50 == 0) {
            piece += "<!-- <a href=\"hidden.html\"> -->";
        }
        if (k % 100 == 0) {
            piece += "<script>var s = \"<a href='no.html'>\"; if (a < b) go();</script>";
        }
        markupSize += piece.size();
        pieces.push_back(std::move(piece));
    }
    const std::string prose =
        "Members don't meet on Mondays; the boathouse opens at nine and closes at dusk. ";
    const std::string_view head = "<html><head><title>Bench</title></head><body><ul>\n";
    const std::string_view itemEnd = "</li>\n";
    const std::string_view tail = "</ul></body></html>\n";
    const std::size_t target = megabytes * kMegabyte;
    markupSize += head.size() + linkCount * itemEnd.size() + tail.size();
    const std::size_t fillerPerLink = target > markupSize ? (target - markupSize) / linkCount : 0;
    std::string filler;
    while (filler.size() < fillerPerLink) {
        filler += prose;
    }
    filler.resize(fillerPerLink);
    std::string page;
    page.reserve(target + kMegabyte);
    page += head;
    for (const std::string& piece : pieces) {
        page += piece;
        page += filler;
        page += itemEnd;
    }
    page += tail;
    // What the division by the link count left over, so that the page has exactly its size.
    page.insert(page.size() - tail.size(), std::string(target > page.size() ? target - page.size() : 0, ' '));
    return page;
}

void ExtractLinks(benchmark::State& state)
{
    const auto megabytes = static_cast<std::size_t>(state.range(0));
    quorvane::LinkCollector collector;
    collector.SetUrl("http://server/docs/page.html");
    collector.pageText = MakePage(megabytes);
    std::size_t linkCount = 0;
    std::size_t imageCount = 0;
    for (auto _ : state) {
        auto links = std::make_unique<quorvane::LinkList>();
        auto images = std::make_unique<quorvane::LinkList>();
        collector.ExtractLinks(*links, *images);
        linkCount = links->Size();
        imageCount = images->Size();
        benchmark::DoNotOptimize(links.get());
        benchmark::DoNotOptimize(images.get());
        // The lists outlive the extraction in use: releasing them is not part of it.
        state.PauseTiming();
        links.reset();
        images.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * collector.pageText.size()));
    state.counters["MiB"] = static_cast<double>(collector.pageText.size()) / static_cast<double>(kMegabyte);
    state.counters["links"] = static_cast<double>(megabytes * kLinksPerMegabyte);
    state.counters["listed"] = static_cast<double>(linkCount);
    state.counters["images"] = static_cast<double>(imageCount);
}

} // namespace

// Target: the 10 MB page in under 250 ms, and each doubling of the page no more than doubling the time.
BENCHMARK(ExtractLinks)->Arg(1)->Arg(2)->Arg(5)->Arg(10)->Arg(20)->Arg(50)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
