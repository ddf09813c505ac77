#include "reader/RobotsRules.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kCostlyRules = 250;
constexpr int kAddresses = 20;
// Each costly rule is just under the longest value read, so the file is 482 KB.
constexpr std::size_t kCostlyPattern = 1917;

// A hostile robots.txt of 250 rules built from `unit` repeated after "/", each ending in a byte the
// addresses never hold, so that every rule nearly matches an address made of "a" and then fails.
std::string CostlyRobots(std::string_view unit)
{
    std::string robots = "User-agent: *\n";
    for (int rule = 0; rule < kCostlyRules; ++rule) {
        std::string pattern = "/";
        while (pattern.size() + unit.size() < kCostlyPattern) {
            pattern += unit;
        }
        pattern += static_cast<char>('b' + rule % 20);
        robots += "Disallow: " + pattern + "\n";
    }
    return robots;
}

// A robots.txt as sites write them: a few dozen plain prefixes, some stars and anchors.
std::string TypicalRobots()
{
    std::string robots = "User-agent: *\n";
    for (int rule = 0; rule < 40; ++rule) {
        robots += "Disallow: /section" + std::to_string(rule) + "/private/\n";
        robots += "Allow: /section" + std::to_string(rule) + "/private/open*.html$\n";
    }
    robots += "Disallow: /*.pdf$\nDisallow: /*?session=\n";
    return robots;
}

// Twenty addresses of `length` bytes of path, as the crawl asks about them.
std::vector<std::string> Addresses(std::size_t length, char fill)
{
    std::vector<std::string> addresses;
    for (int n = 0; n < kAddresses; ++n) {
        addresses.push_back("http://127.0.0.1/" + std::string(length, fill) + std::to_string(n));
    }
    return addresses;
}

void Run(benchmark::State& state, const std::string& robots, char fill)
{
    const quorvane::RobotsRules rules(robots, "Quorvane");
    const std::vector<std::string> addresses = Addresses(static_cast<std::size_t>(state.range(0)), fill);
    for (auto _ : state) {
        for (const std::string& address : addresses) {
            benchmark::DoNotOptimize(rules.Allows(address));
        }
    }
    state.SetItemsProcessed(state.iterations() * kAddresses);
}

// Twenty addresses against 250 rules "/a*a*a*…*a*b", by the length of the addresses' paths.
void StarredRules(benchmark::State& state)
{
    static const std::string robots = CostlyRobots("a*");
    Run(state, robots, 'a');
}
BENCHMARK(StarredRules)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

// Twenty addresses against 250 rules "/*aaa…ab": one star before a long run that a search must not
// start over at every byte.
void LongRunRules(benchmark::State& state)
{
    static const std::string robots = "User-agent: *\n" + [] {
        std::string rules;
        for (int rule = 0; rule < kCostlyRules; ++rule) {
            rules += "Disallow: /*" + std::string(kCostlyPattern - 3, 'a') +
                     static_cast<char>('b' + rule % 20) + "\n";
        }
        return rules;
    }();
    Run(state, robots, 'a');
}
BENCHMARK(LongRunRules)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

// Twenty ordinary addresses against an ordinary file.
void TypicalRules(benchmark::State& state)
{
    static const std::string robots = TypicalRobots();
    Run(state, robots, 'x');
}
BENCHMARK(TypicalRules)->Arg(50)->Arg(2000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
