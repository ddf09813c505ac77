#include "reader/PageValues.h"

#include "reader/HashIndex.h"
#include "reader/LinkList.h"
#include "reader/LinkResolver.h"
#include "reader/TextScan.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace quorvane {

namespace {

// Each distinct value as written in the page, once: a record of its flags, its length and its
// bytes, one after the other in one text. A repeated value is then recognised by reading one
// index slot and one record, not three places scattered over memory.
class SeenValues
{
public:
    static constexpr unsigned char kListed = 1;
    static constexpr unsigned char kInLinks = 2;
    static constexpr unsigned char kInImages = 4;

    // The record of `written`, or HashIndex::kAbsent.
    [[nodiscard]] std::size_t Find(std::size_t hash, std::string_view written) const
    {
        return m_index.Find(hash, [this, written](std::size_t record) { return Bytes(record) == written; });
    }
    // The new record, or HashIndex::kAbsent when the index cannot name one more: the value is then
    // simply not remembered.
    std::size_t Add(std::size_t hash, std::string_view written, unsigned char flags)
    {
        const std::size_t record = m_records.size();
        if (record > HashIndex::kMaxPosition || written.size() > HashIndex::kMaxPosition) {
            return HashIndex::kAbsent;
        }
        const auto length = static_cast<std::uint32_t>(written.size());
        m_records.push_back(static_cast<char>(flags));
        m_records.append(reinterpret_cast<const char*>(&length), sizeof length);
        m_records.append(written);
        m_index.Insert(hash, record);
        return record;
    }
    // Asks for the index slot where a lookup of `hash` starts.
    void Prefetch(std::size_t hash) const { m_index.Prefetch(hash); }
    // Reads the slot and the start of the record that a lookup of `hash` would compare, so that
    // they are in the caches when the lookup comes.
    void Load(std::size_t hash) const
    {
        const std::size_t record = m_index.FirstWithHash(hash);
        if (record != HashIndex::kAbsent) {
            const char flags = m_records[record];
            // Keeps the load, which nothing else uses.
            asm volatile("" : : "r"(flags));
        }
    }
    [[nodiscard]] bool Has(std::size_t record, unsigned char flag) const
    {
        return (static_cast<unsigned char>(m_records[record]) & flag) != 0;
    }
    void Set(std::size_t record, unsigned char flag)
    {
        m_records[record] = static_cast<char>(static_cast<unsigned char>(m_records[record]) | flag);
    }

private:
    static constexpr std::size_t kHeader = 1 + sizeof(std::uint32_t);

    [[nodiscard]] std::string_view Bytes(std::size_t record) const
    {
        std::uint32_t length = 0;
        std::memcpy(&length, m_records.data() + record + 1, sizeof length);
        return std::string_view(m_records).substr(record + kHeader, length);
    }

    std::string m_records;
    HashIndex m_index;
};

// One of the two passes over the text: its opener, its list, and where it stands.
struct Pass
{
    Pass(std::string_view opener, LinkList& target, unsigned char flag)
        : attribute(opener)
        , list(target)
        , listedFlag(flag)
    {}

    std::string_view attribute;
    LinkList& list;
    unsigned char listedFlag;
    // Where the search for the next opener starts.
    std::size_t from = 0;
    // The value found next and where it starts; `ended` once no further value can be found.
    std::string_view written;
    std::size_t start = 0;
    bool ended = false;

    // Moves to the next value that follows the attribute and an opening quote.
    void Advance(std::string_view text)
    {
        for (;;) {
            const std::size_t found = FindNoCase(text, attribute, from);
            if (found == kNotFound || found + attribute.size() >= text.size()) {
                ended = true;
                return;
            }
            from = found + attribute.size();
            const char quote = text[from];
            if (quote != '"' && quote != '\'') {
                continue;
            }
            const std::size_t close = text.find(quote, from + 1);
            // Without a closing quote no later opener can be told apart from the value's text.
            if (close == std::string_view::npos) {
                ended = true;
                return;
            }
            start = from + 1;
            written = text.substr(start, close - start);
            from = close + 1;
            return;
        }
    }
};

// A value found in the text, waiting to be taken in.
struct FoundValue
{
    std::string_view written;
    std::size_t hash = 0;
    Pass* pass = nullptr;
};

// The values of both passes in page order, found a batch at a time. On a page with hundreds of
// thousands of values the table of seen values is far larger than the processor's caches: looking
// up a whole batch's slots and records before any of them is used lets their loads from memory
// overlap instead of each waiting for the one before.
class ValuesAhead
{
public:
    ValuesAhead(std::string_view text, Pass& links, Pass& images, const SeenValues& seen)
        : m_text(text)
        , m_passes{&links, &images}
        , m_seen(seen)
    {
        for (Pass* pass : m_passes) {
            pass->Advance(m_text);
        }
    }

    // The next value in page order; nothing once both passes ended.
    std::optional<FoundValue> Next()
    {
        if (m_next == m_count) {
            Refill();
        }
        if (m_next == m_count) {
            return std::nullopt;
        }
        return m_batch[m_next++];
    }

private:
    static constexpr std::size_t kBatch = 16;

    void Refill()
    {
        m_next = 0;
        m_count = 0;
        while (m_count < kBatch && FindOne()) {
        }
        for (std::size_t i = 0; i < m_count; ++i) {
            m_seen.Load(m_batch[i].hash);
        }
    }

    bool FindOne()
    {
        Pass* pass = nullptr;
        for (Pass* candidate : m_passes) {
            if (!candidate->ended && (pass == nullptr || candidate->start < pass->start)) {
                pass = candidate;
            }
        }
        if (pass == nullptr) {
            return false;
        }
        const FoundValue value{pass->written, std::hash<std::string_view>{}(pass->written), pass};
        pass->Advance(m_text);
        m_seen.Prefetch(value.hash);
        m_batch[m_count++] = value;
        return true;
    }

    std::string_view m_text;
    std::array<Pass*, 2> m_passes;
    const SeenValues& m_seen;
    std::array<FoundValue, kBatch> m_batch{};
    std::size_t m_next = 0;
    std::size_t m_count = 0;
};

// Additions to the lists, held back for a few values: a new address lands in a random slot of its
// list's index, which on a huge page is rarely in the processor's caches.
class PendingAdditions
{
public:
    PendingAdditions() = default;
    PendingAdditions(const PendingAdditions&) = delete;
    PendingAdditions& operator=(const PendingAdditions&) = delete;
    ~PendingAdditions() = default;

    void Add(LinkList& list, std::string address)
    {
        list.Prefetch(address);
        if (m_count == kHeld) {
            AddOldest();
        }
        m_held[(m_head + m_count) % kHeld] = {&list, std::move(address)};
        ++m_count;
    }

    // Makes every held addition; the caller's last step.
    void Flush()
    {
        while (m_count > 0) {
            AddOldest();
        }
    }

private:
    static constexpr std::size_t kHeld = 4;

    struct Addition
    {
        LinkList* list = nullptr;
        std::string address;
    };

    void AddOldest()
    {
        Addition& oldest = m_held[m_head];
        oldest.list->AddIfAbsent(std::move(oldest.address));
        m_head = (m_head + 1) % kHeld;
        --m_count;
    }

    std::array<Addition, kHeld> m_held;
    std::size_t m_head = 0;
    std::size_t m_count = 0;
};

} // namespace

// The link pass and the image pass run over the text side by side, so that the page is read from
// memory once; each pass keeps its own order and its own end.
void CollectPageValues(std::string_view text, const LinkResolver& resolver, LinkList& links, LinkList& images)
{
    const auto resolve = [&resolver](std::string_view written) {
        std::string value(written);
        NormaliseLink(value);
        DecodeCharacterReferences(value);
        return resolver.Resolve(value);
    };
    // Pages repeat their links: each distinct value as written is resolved once.
    SeenValues seen;
    Pass linkPass("href=", links, SeenValues::kInLinks);
    Pass imagePass("src=", images, SeenValues::kInImages);
    ValuesAhead ahead(text, linkPass, imagePass, seen);
    PendingAdditions additions;
    while (const std::optional<FoundValue> found = ahead.Next()) {
        Pass& pass = *found->pass;
        std::size_t record = seen.Find(found->hash, found->written);
        std::optional<std::string> absolute;
        if (record == HashIndex::kAbsent) {
            absolute = resolve(found->written);
            record = seen.Add(found->hash, found->written, absolute ? SeenValues::kListed : 0);
            if (record == HashIndex::kAbsent) {
                if (absolute) {
                    additions.Add(pass.list, std::move(*absolute));
                }
                continue;
            }
        }
        if (seen.Has(record, SeenValues::kListed) && !seen.Has(record, pass.listedFlag)) {
            // A value met first in the other pass is resolved again; that is rare.
            if (!absolute) {
                absolute = resolve(found->written);
            }
            additions.Add(pass.list, std::move(*absolute));
            seen.Set(record, pass.listedFlag);
        }
    }
    additions.Flush();
}

} // namespace quorvane
