#pragma once

#include "check/RunCheck.h"
#include "cli/Report.h"

#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace quorvane::cli {

struct CommandContext;

// The options of `check --recurse`, which crawls the site instead of checking one page.
struct CrawlArguments
{
    bool recurse = false;
    // Negative: no limit.
    int depth = -1;
    int maxPages = 100'000;
    int maxAddresses = 1'000'000;
    std::vector<std::string> scope;
    bool ignoreRobots = false;
};

// Declares --recurse, --depth, --max-pages, --max-addresses, --scope and --ignore-robots on `check`;
// the others need --recurse.
void AddCrawlOptions(CLI::App& check, CrawlArguments& arguments);

// Crawls from `address` with the check's request options and filters, reports it as `report`
// says, and returns the exit status.
[[nodiscard]] int RunCrawlCommand(const CrawlArguments& arguments,
                                  const std::string& address,
                                  const CheckOptions& check,
                                  const ReportSettings& report,
                                  bool quiet,
                                  CommandContext& context);

} // namespace quorvane::cli
