/*
 * Adds the links subcommand, which reads the page argument, collects the page's link and image
 * addresses with a LinkCollector, and prints them as two text blocks or as one JSON object. The
 * callback that CLI runs stores RunLinks's exit status in the shared CommandContext. The arguments
 * live in a shared_ptr that the callback holds, so they outlive AddLinksCommand. A stop request
 * ends the run with kExitInterrupted before anything is printed.
 */
#include "check/CountText.h"
#include "check/ProbeSummary.h"
#include "cli/Cli.h"
#include "cli/CommandContext.h"
#include "cli/CommonOptions.h"
#include "cli/Json.h"
#include "cli/PageArgument.h"
#include "net/ControlCharacters.h"
#include "reader/LinkCollector.h"
#include "reader/LinkList.h"
#include "reader/NormaliseAddress.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <ostream>
#include <string>

namespace quorvane::cli {

namespace {

struct LinksArguments
{
    // Only "json" picks the JSON branch; any other value falls to the text branch.
    std::string format = "text";
    std::string address;
    // Handed to the collector as its limit; when it leaves addresses out, a notice naming this
    // number goes to standard error.
    std::size_t maxLinks = kMaxListedAddresses;
};

void PrintBlock(std::ostream& out, const char* heading, const LinkList& list)
{
    out << heading << '\n';
    for (const std::string_view entry : list) {
        // Control characters are percent-encoded in text output, while the JSON branch keeps them
        // as JsonLine writes them.
        out << PercentEncodeControls(entry) << '\n';
    }
}

int RunLinks(const LinksArguments& arguments, CommandContext& context)
{
    const PageArgument page = ReadPageArgument(arguments.address);
    if (!page.error.empty()) {
        throw CLI::ValidationError(page.error);
    }
    // Only web addresses go through NormaliseAddress; a local page keeps the file: address that
    // ReadPageArgument built.
    const std::string address = page.local ? page.address : NormaliseAddress(page.address);
    LinkCollector collector;
    collector.SetUrl(address);
    collector.stopToken = context.stop;
    collector.readsLocalFiles = page.local;
    collector.localRoot = page.localRoot;
    collector.maxAddresses = arguments.maxLinks;
    LinkList links;
    LinkList images;
    // Parse fills both lists; after it, failed, finalAddress and addressesLeftOut are read from
    // the collector.
    collector.Parse(links, images);
    if (context.stop.stop_requested()) {
        return kExitInterrupted; // a fetch cut short tells nothing about the page
    }
    const bool fetched = !collector.failed;
    // A fetched page gets an empty error, so its JSON "error" is "".
    const std::string error = fetched ? std::string() : StatusSummary(FetchFailureOf(collector));
    if (arguments.format == "json") {
        // Written as it goes: a page may list millions of addresses.
        std::ostream& out = context.out;
        out << R"({"address":)" << JsonLine(JsonText(address)) << R"(,"finalAddress":)"
            << JsonLine(JsonText(collector.finalAddress)) << R"(,"fetched":)" << (fetched ? "true" : "false")
            << R"(,"error":)" << JsonLine(JsonText(error)) << R"(,"links":)";
        WriteJsonArray(out, links, JsonText);
        out << R"(,"images":)";
        WriteJsonArray(out, images, JsonText);
        out << "}\n";
    } else if (fetched) {
        PrintBlock(context.out, "Links Detected:", links);
        context.out << '\n';
        PrintBlock(context.out, "Images Detected:", images);
    }
    // Standard output is flushed before the notices below, so the list is complete before they
    // appear.
    context.out.flush();
    if (collector.addressesLeftOut) {
        context.err << "quorvane-cli: " << MoreAddressesNotice(arguments.maxLinks) << '\n';
    }
    if (!fetched) {
        context.err << "quorvane-cli: cannot fetch " << PercentEncodeControls(address) << ": "
                    << EscapeControls(error) << '\n';
        // Reached in both formats, after JSON has already recorded "fetched":false.
        return kExitNotFetched;
    }
    return kExitOk;
}

} // namespace

void AddLinksCommand(CLI::App& app, CommandContext& context)
{
    auto arguments = std::make_shared<LinksArguments>();
    CLI::App* links =
        app.add_subcommand("links", "List the links and images of a page as absolute addresses");
    AddFormatOption(*links, arguments->format);
    AddMaxLinksOption(*links, arguments->maxLinks);
    AddPageAddressArgument(*links,
                           arguments->address,
                           "The page: an http or https address (http:// is added when it has no scheme), a "
                           "file: address or a path to a local page or folder");
    links->callback([arguments, &context] { context.exitStatus = RunLinks(*arguments, context); });
}

} // namespace quorvane::cli
