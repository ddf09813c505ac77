#include "check/RunCheck.h"

#include "check/BackgroundWork.h"
#include "check/CheckRows.h"
#include "check/CountText.h"
#include "check/CrawlScope.h"
#include "check/FragmentCheck.h"
#include "check/ListWithWork.h"
#include "check/LocalProbe.h"
#include "check/MarkerTexts.h"
#include "check/ProbeOptionsOf.h"
#include "check/ProbeSummary.h"
#include "check/ResultsSink.h"
#include "check/StreamedProbes.h"
#include "http/ProbeEngine.h"
#include "net/CookieJar.h"
#include "reader/HashIndex.h"
#include "reader/LinkCollector.h"
#include "reader/LinkList.h"
#include "reader/LocalFiles.h"
#include "reader/NormaliseAddress.h"
#include "reader/SiteFolder.h"
#include "reader/TextArena.h"

#include <climits>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace quorvane {
namespace {

// Probes the address rows through the probe engine and marks each as its probe ends; each
// document is requested once. With one job the rows are marked strictly in row order: a repeat
// of a document takes its verdict when the pass reaches it. With more, a probe marks every row of
// its document as soon as it ends.
void ProbeRows(const RowWriter& writer,
               ResultsSink& sink,
               const CheckOptions& options,
               const SiteFolder& site,
               const std::stop_token& stop,
               CheckOutcome& outcome)
{
    const bool inRowOrder = options.jobs <= 1;
    std::vector<std::string> documents;
    // Documents of a local site, judged on disk rather than requested, and where each stands.
    std::vector<std::size_t> localDocuments;
    DocumentRows marksOf;
    // Documents whose verdict a later probe's rows take: only theirs are kept.
    std::vector<bool> takenLater;
    HashIndex probeOf;
    for (std::size_t row = 0; row < writer.Size(); ++row) {
        if (!writer.IsAddress(row)) {
            continue;
        }
        const std::string_view text = writer.Text(row);
        if (!options.filter.Admits(text)) {
            // Marked before any probe ends, since nothing is waited for.
            MarkExcluded(sink, row, outcome);
            continue;
        }
        const std::string_view document = DocumentOf(text);
        const std::size_t hash = std::hash<std::string_view>{}(document);
        std::size_t probe =
            probeOf.Find(hash, [&documents, document](std::size_t at) { return documents[at] == document; });
        if (probe == HashIndex::kAbsent) {
            probe = documents.size();
            probeOf.Insert(hash, probe);
            if (options.readsLocalFiles && IsFileAddress(document)) {
                localDocuments.push_back(probe);
            }
            documents.emplace_back(document);
            marksOf.AddDocument();
            marksOf.Add(probe, row, probe);
            takenLater.push_back(false);
        } else if (inRowOrder) {
            marksOf.Add(marksOf.Documents() - 1, row, probe);
            if (probe + 1 != marksOf.Documents()) {
                takenLater[probe] = true;
            }
        } else {
            marksOf.Add(probe, row, probe);
        }
    }

    ProbeOptions probeOptions =
        ProbeOptionsOf(options.request, options.jobs, options.probing, options.filter, stop);
    FragmentCheck fragments;
    if (options.checkFragments) {
        for (std::size_t document = 0; document < marksOf.Documents(); ++document) {
            marksOf.ForEach(document, [&](const DocumentRows::Mark& mark) {
                fragments.AddRow(mark.probe, writer.Text(mark.row));
                return true;
            });
        }
    }
    std::unordered_map<std::size_t, ProbeResult> keptVerdicts;
    // Marks the rows of a document whose answer and page (when one was kept) are in.
    const auto markDocument = [&](std::size_t index,
                                  const ProbeResult& result,
                                  std::optional<FragmentCheck::PageTargets> page) {
        if (page) {
            fragments.Keep(index, std::move(*page));
        }
        if (takenLater[index]) {
            keptVerdicts.emplace(index, result);
        }
        marksOf.ForEach(index, [&](const DocumentRows::Mark& mark) {
            const ProbeResult& probed = mark.probe == index ? result : keptVerdicts.at(mark.probe);
            const std::string_view text = writer.Text(mark.row);
            const std::optional<ProbeResult> judged = fragments.Judge(mark.probe, text, probed);
            const ProbeResult& verdict = judged ? *judged : probed;
            // The fragment stays the row's own: it is no redirect.
            if (verdict.finalAddress.size() != text.size() && verdict.finalAddress == documents[mark.probe]) {
                ProbeResult withFragment = verdict;
                withFragment.finalAddress = text;
                return Mark(sink, mark.row, withFragment, outcome, stop);
            }
            return Mark(sink, mark.row, verdict, outcome, stop);
        });
        if (!takenLater[index]) {
            fragments.Forget(index);
        }
    };
    // A document's answer, and its page's targets when they are wanted.
    struct Answer
    {
        std::size_t document;
        ProbeResult result;
        std::optional<FragmentCheck::PageTargets> page;
    };
    // Judges a local document on disk and reads its page's targets when they are wanted: called off
    // the engine's thread while probes run.
    const auto judgeLocal = [&site](std::size_t document, const std::string& address, bool wantsPage) {
        Answer answer{document, ProbeLocalFile(address, site, wantsPage), std::nullopt};
        if (wantsPage && answer.result.pageKept) {
            answer.page = FragmentCheck::ReadPage(answer.result);
        }
        return answer;
    };

    // Local documents take their verdicts in document order among the requested ones, so that one
    // job still marks rows in order.
    // Without local documents, the documents are the requests themselves: a page may list millions.
    std::vector<std::string> localFree;
    std::vector<std::size_t> documentOf;
    for (std::size_t index = 0, local = 0; !localDocuments.empty() && index < documents.size(); ++index) {
        if (local < localDocuments.size() && localDocuments[local] == index) {
            ++local;
        } else {
            localFree.push_back(documents[index]);
            documentOf.push_back(index);
        }
    }
    const std::vector<std::string>& requested = localDocuments.empty() ? documents : localFree;
    const auto documentAt = [&documentOf](std::size_t index) {
        return documentOf.empty() ? index : documentOf[index];
    };
    auto nextLocal = localDocuments.begin();
    const auto markLocalBefore = [&](std::size_t document) {
        for (; nextLocal != localDocuments.end() && *nextLocal < document && !stop.stop_requested();
             ++nextLocal) {
            Answer answer = judgeLocal(*nextLocal, documents[*nextLocal], fragments.WantsPage(*nextLocal));
            markDocument(answer.document, answer.result, std::move(answer.page));
        }
    };
    if (!inRowOrder) {
        markLocalBefore(documents.size());
    }
    if (options.checkFragments) {
        probeOptions.keepsPage = [&](std::size_t index) { return fragments.WantsPage(documentAt(index)); };
    }
    BackgroundWork work(stop);
    ListWithWork source(requested, work);
    ProbeEngine(probeOptions).Run(source, [&](std::size_t index, ProbeResult& result) {
        const std::size_t document = documentAt(index);
        auto answer = std::make_shared<Answer>(Answer{document, std::move(result), std::nullopt});
        // The local documents before this one, in order: judged with it, off this thread.
        std::vector<std::pair<std::size_t, bool>> locals;
        for (; nextLocal != localDocuments.end() && *nextLocal < document; ++nextLocal) {
            locals.emplace_back(*nextLocal, fragments.WantsPage(*nextLocal));
        }
        const bool readsPage = answer->result.pageKept && fragments.WantsPage(document);
        if (locals.empty() && !readsPage) {
            std::string().swap(answer->result.page);
            work.PostFinish(
                [&markDocument, answer] { markDocument(answer->document, answer->result, std::nullopt); });
            return;
        }
        work.Post([&, answer, locals = std::move(locals), readsPage]() -> BackgroundWork::Finish {
            auto judged = std::make_shared<std::vector<Answer>>();
            for (const auto& [local, wantsPage] : locals) {
                if (stop.stop_requested()) {
                    return {};
                }
                judged->push_back(judgeLocal(local, documents[local], wantsPage));
            }
            if (readsPage) {
                answer->page = FragmentCheck::ReadPage(answer->result);
            }
            return [&markDocument, answer, judged] {
                for (Answer& each : *judged) {
                    markDocument(each.document, each.result, std::move(each.page));
                }
                markDocument(answer->document, answer->result, std::move(answer->page));
            };
        });
    });
    markLocalBefore(documents.size());
}

void RunCheckSteps(const std::string& typedAddress,
                   ResultsSink& sink,
                   const CheckOptions& options,
                   const std::stop_token& stop,
                   CheckOutcome& outcome)
{
    outcome.address = options.readsLocalFiles && IsFileAddress(typedAddress) ? typedAddress
                                                                             : NormaliseAddress(typedAddress);
    LinkCollector collector;
    collector.SetUrl(outcome.address);
    collector.stopToken = stop;
    collector.readsLocalFiles = options.readsLocalFiles;
    collector.maxAddresses = options.maxAddresses;
    collector.localRoot = options.localRoot;
    if (options.givenPage) {
        collector.UsePage(*options.givenPage);
    }
    // One cookie jar for the page and every probe, as one browser visit would have.
    CheckOptions withCookies = options;
    withCookies.request.cookies = std::make_shared<CookieJar>();
    // The user's headers are for the page's own server, never for the servers it links to.
    if (withCookies.request.headerSites.empty()) {
        withCookies.request.headerSites = {std::string(OriginOf(outcome.address))};
    }
    collector.request = withCookies.request;
    LinkList links;
    LinkList images;

    // With several jobs and no fragments to look into, probes need not wait for the whole page to
    // be read: they start as its reading lists them.
    const bool probesWhileReading = options.jobs > 1 && !options.checkFragments;
    sink.BeginWaitCursor();
    if (probesWhileReading) {
        collector.FetchPage();
    } else {
        collector.Parse(links, images);
    }
    if (stop.stop_requested() || collector.failed || !probesWhileReading) {
        sink.EndWaitCursor();
    }
    if (stop.stop_requested()) {
        return;
    }

    RowWriter writer(sink);
    if (collector.failed) {
        writer.RemoveAll();
        writer.Append(kUnableToGetLinks, RowKind::Failure);
        // The failure row tells why, as a probed row does.
        sink.SetRowState(0, ProbeState::Broken, FetchFailureOf(collector));
        return;
    }
    outcome.fetched = true;
    const SiteFolder site = options.localRoot.empty() ? SiteFolderOfPage(collector.finalAddress)
                                                      : SiteFolderAt(options.localRoot);
    if (probesWhileReading) {
        ProbeWhileReading(collector, sink, withCookies, site, stop, outcome);
        return;
    }
    WriteListRows(writer, links, images, collector.addressesLeftOut, options.maxAddresses);
    if (links.IsEmpty() && images.IsEmpty()) {
        return;
    }

    // The rows hold what the probes need; the page and its lists would only take room while they run.
    collector.pageText = std::string();
    links = LinkList();
    images = LinkList();
    ProbeRows(writer, sink, withCookies, site, stop, outcome);
}

} // namespace

CheckOutcome RunCheck(const std::string& typedAddress,
                      ResultsSink& sink,
                      const CheckOptions& options,
                      std::stop_token stop)
{
    CheckOutcome outcome;
    try {
        RunCheckSteps(typedAddress, sink, options, stop, outcome);
    } catch (const std::exception&) {
        // Out of memory on a hostile page: the list keeps what was written; nothing escapes the job.
    }
    outcome.stopped = stop.stop_requested();
    return outcome;
}

} // namespace quorvane
