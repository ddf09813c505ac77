#include "check/StreamedProbes.h"

#include "check/CheckRows.h"
#include "check/LocalProbe.h"
#include "check/ProbeOptionsOf.h"
#include "check/PublishedAddresses.h"
#include "check/ResultsSink.h"
#include "http/ProbeEngine.h"
#include "reader/HashIndex.h"
#include "reader/LinkCollector.h"
#include "reader/LinkList.h"
#include "reader/LocalFiles.h"
#include "reader/SiteFolder.h"

#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace quorvane {

namespace {

// The engine is woken at the first document and then once for so many more: waking costs a
// system call, and the engine looks again at least every few milliseconds anyway.
constexpr std::size_t kWakeEvery = 256;

// A page's documents as its reading finds them, and its rows once they are written: the reading
// thread writes, the engine's thread requests and marks. The rows are the reading thread's until
// `m_rowsReady` is set, and the engine's from then on, so that the sink is never called from two
// threads at once.
class StreamedPage final : public ProbeSource
{
public:
    StreamedPage(LinkCollector& collector,
                 ResultsSink& sink,
                 const CheckOptions& options,
                 const SiteFolder& site,
                 const std::stop_token& stop,
                 CheckOutcome& outcome)
        : m_collector(collector)
        , m_sink(sink)
        , m_options(options)
        , m_site(site)
        , m_stop(stop)
        , m_outcome(outcome)
        // A page whose <base> comes late is read twice, and its documents heard twice at most.
        , m_documents(2 * options.maxAddresses + 1)
        , m_writer(sink)
    {}

    ~StreamedPage() override
    {
        if (m_reader.joinable()) {
            m_reader.join();
        }
    }
    StreamedPage(const StreamedPage&) = delete;
    StreamedPage& operator=(const StreamedPage&) = delete;

    [[nodiscard]] std::size_t Count() const override { return m_documents.Count(); }
    [[nodiscard]] std::string_view At(std::size_t index) const override { return m_documents.At(index); }

    void Attach(std::function<void()> wake) override
    {
        {
            // Once this returns, no earlier wake is under way.
            const std::lock_guard lock(m_wakeMutex);
            m_wake = std::move(wake);
        }
        if (!m_reader.joinable() && !m_readerDone.load(std::memory_order_acquire) && m_wake) {
            m_reader = std::thread([this] { Read(); });
        }
    }

    void Refresh() override
    {
        if (!m_applied && m_rowsReady.load(std::memory_order_acquire)) {
            m_applied = true;
            for (auto& [document, result] : m_early) {
                MarkDocument(document, result);
            }
            m_early.clear();
        }
    }

    [[nodiscard]] bool Growing() const override
    {
        return !m_readerDone.load(std::memory_order_acquire) ||
               (!m_applied && m_rowsReady.load(std::memory_order_acquire));
    }

    // On the engine's thread: marks the rows of a document, or keeps its result until they exist.
    void Take(std::size_t document, ProbeResult& result)
    {
        if (m_applied) {
            MarkDocument(document, result);
        } else {
            std::string().swap(result.page);
            m_early.emplace(document, std::move(result));
        }
    }

    // Waits for the reading thread, and raises what it failed with, if anything.
    void Finish()
    {
        if (m_reader.joinable()) {
            m_reader.join();
        }
        if (m_failure) {
            std::rethrow_exception(m_failure);
        }
    }

private:
    // The reading thread's work: lists the page's addresses, handing each new document to the
    // engine, then writes the rows and notes which rows each document marks.
    void Read()
    {
        try {
            ReadAndWrite();
        } catch (...) {
            m_failure = std::current_exception();
        }
        m_readerDone.store(true, std::memory_order_release);
        Wake();
    }

    void ReadAndWrite()
    {
        m_collector.onListed = [this](std::string_view address, bool) { Heard(address); };
        LinkList links;
        LinkList images;
        m_collector.ExtractLinks(links, images);
        m_collector.onListed = nullptr;
        m_sink.EndWaitCursor();
        if (m_stop.stop_requested()) {
            return;
        }
        WriteListRows(m_writer, links, images, m_collector.addressesLeftOut, m_options.maxAddresses);
        // The rows hold what the marks need; the page and its lists would only take room.
        m_collector.pageText = std::string();
        links = LinkList();
        images = LinkList();
        NoteRows();
        m_rowsReady.store(true, std::memory_order_release);
    }

    // A listed address: its document goes to the engine when it is new and to be requested.
    void Heard(std::string_view address)
    {
        if (!m_options.filter.Admits(address)) {
            return;
        }
        const std::string_view document = DocumentOf(address);
        if (m_options.readsLocalFiles && IsFileAddress(document)) {
            return; // judged on disk once the rows are written
        }
        const std::size_t hash = std::hash<std::string_view>{}(document);
        if (IndexOf(hash, document) != HashIndex::kAbsent) {
            return;
        }
        const std::size_t index = m_documents.Count();
        if (index > HashIndex::kMaxPosition || !m_documents.Push(std::string(document))) {
            return;
        }
        m_index.Insert(hash, index);
        if (index % kWakeEvery == 0) {
            Wake();
        }
    }

    [[nodiscard]] std::size_t IndexOf(std::size_t hash, std::string_view document) const
    {
        return m_index.Find(hash,
                            [this, document](std::size_t at) { return m_documents.At(at) == document; });
    }

    // Notes the rows of each requested document, and marks the others: those a filter keeps out,
    // and a local site's files, judged on disk.
    void NoteRows()
    {
        for (std::size_t document = 0; document < m_documents.Count(); ++document) {
            m_marks.AddDocument();
        }
        std::unordered_map<std::string_view, ProbeResult> localResults;
        for (std::size_t row = 0; row < m_writer.Size() && !m_stop.stop_requested(); ++row) {
            if (!m_writer.IsAddress(row)) {
                continue;
            }
            const std::string_view text = m_writer.Text(row);
            if (!m_options.filter.Admits(text)) {
                MarkExcluded(m_sink, row, m_outcome);
                continue;
            }
            const std::string_view document = DocumentOf(text);
            if (m_options.readsLocalFiles && IsFileAddress(document)) {
                auto [found, added] = localResults.try_emplace(document);
                if (added) {
                    found->second = ProbeLocalFile(std::string(document), m_site);
                }
                (void)Mark(m_sink, row, WithFragment(found->second, text, document), m_outcome, m_stop);
                continue;
            }
            const std::size_t index = IndexOf(std::hash<std::string_view>{}(document), document);
            if (index != HashIndex::kAbsent) {
                m_marks.Add(index, row, index);
            }
        }
    }

    // The verdict a row of a document shows: the fragment stays the row's own, since it is no
    // redirect.
    static ProbeResult
    WithFragment(const ProbeResult& result, std::string_view row, std::string_view document)
    {
        ProbeResult shown = result;
        if (row.size() != document.size() && shown.finalAddress == document) {
            shown.finalAddress = row;
        }
        return shown;
    }

    void MarkDocument(std::size_t document, const ProbeResult& result)
    {
        if (document >= m_marks.Documents()) {
            return; // heard before a late <base> was read, and on no row
        }
        m_marks.ForEach(document, [&](const DocumentRows::Mark& mark) {
            const std::string_view text = m_writer.Text(mark.row);
            return Mark(
                m_sink, mark.row, WithFragment(result, text, m_documents.At(document)), m_outcome, m_stop);
        });
    }

    void Wake()
    {
        const std::lock_guard lock(m_wakeMutex);
        if (m_wake) {
            m_wake();
        }
    }

    LinkCollector& m_collector;
    ResultsSink& m_sink;
    const CheckOptions& m_options;
    const SiteFolder& m_site;
    const std::stop_token& m_stop;
    CheckOutcome& m_outcome;

    PublishedAddresses m_documents;
    // The reading thread's own.
    HashIndex m_index;
    RowWriter m_writer;
    DocumentRows m_marks;
    std::exception_ptr m_failure;
    std::atomic<bool> m_rowsReady{false};
    std::atomic<bool> m_readerDone{false};

    // The engine's thread's own.
    bool m_applied = false;
    std::unordered_map<std::size_t, ProbeResult> m_early;

    std::mutex m_wakeMutex;
    std::function<void()> m_wake;
    std::thread m_reader;
};

} // namespace

void ProbeWhileReading(LinkCollector& collector,
                       ResultsSink& sink,
                       const CheckOptions& options,
                       const SiteFolder& site,
                       const std::stop_token& stop,
                       CheckOutcome& outcome)
{
    StreamedPage page(collector, sink, options, site, stop, outcome);
    const ProbeOptions probeOptions =
        ProbeOptionsOf(options.request, options.jobs, options.probing, options.filter, stop);
    ProbeEngine(probeOptions).Run(page, [&page](std::size_t index, ProbeResult& result) {
        page.Take(index, result);
    });
    page.Finish();
}

} // namespace quorvane
