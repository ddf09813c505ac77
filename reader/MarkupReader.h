#pragma once

#include "reader/TagEndScanner.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane {

// The attributes of one start tag, in the tag's order: names in lower case, values as the page
// writes them (character references not decoded); an attribute without a value has an empty one.
// Valid only during the call that receives it.
class TagAttributes
{
public:
    // `pairs` is libxml2's list: name, value, name, value, ..., then a null name.
    explicit TagAttributes(const unsigned char* const* pairs)
        : m_pairs(pairs)
    {}

    // The value of the attribute `name` (lower case), or nothing when the tag has none.
    [[nodiscard]] std::optional<std::string_view> Find(std::string_view name) const;

    // Calls visit(name, value) for each attribute.
    template <class Visit> void ForEach(Visit visit) const
    {
        for (const unsigned char* const* pair = m_pairs; pair != nullptr && pair[0] != nullptr; pair += 2) {
            visit(Text(pair[0]), Text(pair[1]));
        }
    }

private:
    [[nodiscard]] static std::string_view Text(const unsigned char* text)
    {
        return text == nullptr ? std::string_view() : std::string_view(reinterpret_cast<const char*>(text));
    }

    const unsigned char* const* m_pairs;
};

// Receives the start tags that a MarkupReader finds.
class StartTagHandler
{
public:
    virtual ~StartTagHandler() = default;
    // One start tag, in page order; `name` is in lower case.
    virtual void OnStartTag(std::string_view name, const TagAttributes& attributes) = 0;
};

// Reads a page's markup, in UTF-8 and piece by piece, with libxml2's HTML push parser, and reports
// each start tag a browser would find: none inside comments, inside script or style content, or
// inside the text of title, textarea and the other elements whose text is never markup. Whatever
// the text, reading it never fails and ends. Lives for one page, on the thread that reads it.
class MarkupReader
{
public:
    explicit MarkupReader(StartTagHandler& handler);
    ~MarkupReader();
    MarkupReader(const MarkupReader&) = delete;
    MarkupReader& operator=(const MarkupReader&) = delete;

    // Reads `text`, UTF-8 that continues the text read before (a character is never cut).
    void Read(std::string_view text);
    // Reads what is still held back; the page ends here.
    void Finish();
    // Reads nothing more; the handler may call it from OnStartTag.
    void Stop();
    [[nodiscard]] bool IsStopped() const { return m_stopped; }

private:
    struct Parser;

    // libxml2's start-element callback; `self` is this reader.
    static void OnStartElement(void* self, const unsigned char* name, const unsigned char** attributes);

    void PushPending(bool finishing);
    void Push(char* data, std::size_t size, bool terminate);
    // True when the parser has read up to the end of a tag, comment or text, outside the text of
    // script, style, title and the like: where what comes next is read as markup.
    [[nodiscard]] bool IsBetweenTags() const;
    // Holds back the text after a start tag the parser waits to see the end of.
    void HoldTag();
    // Where the pending text from `from` on is to be cut so that the parser gets the held tag up to
    // its end: past its '>', `from` when the parser has the end already, npos when it has not come.
    [[nodiscard]] std::size_t FindTagEnd(std::size_t from);
    // True when the parser holds back a run of text with a character other than a blank, outside
    // script and style: the pending text up to the next '<' changes nothing and is left out.
    // `pushed` is the size of the text given last.
    [[nodiscard]] bool IsWaitingInText(std::size_t pushed) const;
    // The bytes that count in what the parser holds back when it waits for the end of a comment,
    // script or style; empty when it waits for nothing of the kind.
    [[nodiscard]] std::string_view SectionStops() const;
    void BeginRawText(std::string_view name);
    void EndRawTextIn(char* text, std::size_t size);
    void ScheduleRestart();

    StartTagHandler& m_handler;
    std::unique_ptr<Parser> m_parser;
    // Text read but not yet given to the parser, with every '&' written as "&amp;".
    std::string m_pending;
    // While the text of an element such as title is read: the name of its end tag, empty for
    // plaintext, which nothing ends.
    bool m_inRawText = false;
    std::string m_rawTextEnd;
    // The text after a start tag that opened one element too many, for the next parser.
    std::string m_restartText;
    bool m_restart = false;
    bool m_stopped = false;
    // The start tag that the parser waits to see the end of: where it starts in the parser's text,
    // how far from its '<' it has been looked through, and what was found there.
    bool m_holdingTag = false;
    std::size_t m_tagStart = std::string::npos;
    std::size_t m_tagScanned = 0;
    TagEndScanner m_tagEnd;
    // Text left out until the next '<' (see IsWaitingInText).
    bool m_skippingText = false;
    // Runs of other bytes are given as one blank (see SectionStops).
    std::string_view m_sectionStops;
};

} // namespace quorvane
