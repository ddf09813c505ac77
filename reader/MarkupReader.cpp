#include "reader/MarkupReader.h"

#include "net/AsciiCase.h"
#include "reader/TagEndScanner.h"

#include <algorithm>
#include <array>
#include <climits>
#include <libxml/HTMLparser.h>
#include <libxml/parserInternals.h>
#include <mutex>

namespace quorvane {

namespace {

// Text is given to the parser in pieces of at most this size. libxml2 compares the name of each
// attribute of a start tag with those of all before it: small pieces bound what a tag within one
// piece can cost, and a tag longer than a piece is held back until its end, where a TagEndScanner
// bounds its attributes.
constexpr std::size_t kPieceSize = 1024;

// Text held back for a long tag is given back to the system once the tag is read.
constexpr std::size_t kKeptPendingCapacity = std::size_t{1} << 20;

// Browsers stop nesting elements at a depth of a few hundred; libxml2 looks through all open
// elements for each end tag that closes none of them, so that a page of deep nesting followed by
// stray end tags would take hours. Past this depth the reader starts a fresh parser, which forgets
// the open elements; what it finds in the rest of the page is the same.
constexpr int kMaxDepth = 256;

// Every parser reads this first: libxml2 ends the document at an end tag that closes its last
// open element, and at the page's very first end tag when no element is open yet.
constexpr std::string_view kRootStart = "<html>";

// libxml2 ignores an end tag of html, body or head while this count of misplaced start tags of
// those elements is above zero; held high, it keeps "</body></html>" from ending the document, so
// that, as in a browser, what follows them still counts.
constexpr int kIgnoredRootEndTags = INT_MAX / 2;

// Elements whose content is text up to their end tag, never markup (libxml2 itself handles script
// and style); plaintext has no end tag at all.
constexpr std::array<std::string_view, 7> kRawTextElements = {
    "title", "textarea", "xmp", "iframe", "noembed", "noframes", "plaintext"};

bool IsRawText(std::string_view name)
{
    return std::find(kRawTextElements.begin(), kRawTextElements.end(), name) != kRawTextElements.end();
}

bool IsParserRawText(std::string_view name)
{
    return name == "script" || name == "style";
}

// The blanks of libxml2's text: a run of them alone may be left out of the document.
constexpr bool IsParserBlank(char byte)
{
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r';
}

constexpr bool IsContinuationByte(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0U) == 0x80U;
}

std::string_view NameOf(const unsigned char* name)
{
    return name == nullptr ? std::string_view() : std::string_view(reinterpret_cast<const char*>(name));
}

void IgnoreError(void* /*userData*/, xmlErrorPtr /*error*/) {}

struct ContextRelease
{
    void operator()(htmlParserCtxtPtr context) const noexcept
    {
        if (context != nullptr) {
            htmlFreeParserCtxt(context);
        }
    }
};
using ParserContext = std::unique_ptr<htmlParserCtxt, ContextRelease>;

// Where the end tag of `name` starts in `text` ("</name" and then a blank, '/' or '>', in any letter
// case), or npos; every '<' before it becomes a space, so that the parser reads it all as text.
std::size_t NeutraliseUntilEndTag(char* text, std::size_t size, std::string_view name)
{
    for (std::size_t at = 0; at < size; ++at) {
        if (text[at] != '<') {
            continue;
        }
        const std::size_t after = at + 2 + name.size();
        if (!name.empty() && after < size && text[at + 1] == '/' &&
            EqualsNoCase(std::string_view(text + at + 2, name.size()), name)) {
            const char next = text[after];
            if (next == '>' || next == '/' || next == ' ' || next == '\t' || next == '\n' || next == '\f' ||
                next == '\r') {
                return at;
            }
        }
        text[at] = ' ';
    }
    return std::string_view::npos;
}

// What browsers read as a whole empty comment and libxml2 as the start of one that runs on to the
// next "-->"; written as this instead, they end where browsers end them.
constexpr std::string_view kEmptyComment = "<!---->";
constexpr std::size_t kUndecided = std::string_view::npos;

// The length of "<!-->" or "<!--->" at the start of `text`; 0 when neither is there, kUndecided
// when the text ends too soon to tell and more follows.
std::size_t AbruptCommentLength(std::string_view text, bool isEnd)
{
    if (text.substr(0, 4) != "<!--") {
        return 0;
    }
    for (std::size_t at = 4; at < 6; ++at) {
        if (at == text.size()) {
            return isEnd ? 0 : kUndecided;
        }
        if (text[at] == '>') {
            return at + 1;
        }
        if (text[at] != '-') {
            return 0;
        }
    }
    return 0;
}

// Where the first "<!--" that may open such a comment starts in text[from, to), or npos.
std::size_t NextAbruptComment(std::string_view text, std::size_t from, std::size_t to)
{
    const std::string_view window = text.substr(0, std::min(text.size(), to + 3));
    for (std::size_t at = window.find("<!--", from); at != std::string_view::npos;
         at = window.find("<!--", at + 1)) {
        if (AbruptCommentLength(text.substr(at), false) != 0) {
            return at;
        }
    }
    return std::string_view::npos;
}

void AppendEscaped(std::string_view text, std::string& out)
{
    std::size_t from = 0;
    for (std::size_t amp = text.find('&'); amp != std::string_view::npos; amp = text.find('&', from)) {
        out.append(text.substr(from, amp - from));
        out += "&amp;";
        from = amp + 1;
    }
    out.append(text.substr(from));
}

} // namespace

std::optional<std::string_view> TagAttributes::Find(std::string_view name) const
{
    std::optional<std::string_view> found;
    ForEach([&](std::string_view attribute, std::string_view value) {
        if (!found && attribute == name) {
            found = value;
        }
    });
    return found;
}

// The libxml2 parser of the page: replaced by a fresh one when the nesting grows too deep.
struct MarkupReader::Parser
{
    ParserContext context;
};

MarkupReader::MarkupReader(StartTagHandler& handler)
    : m_handler(handler)
    , m_parser(std::make_unique<Parser>())
{
    // libxml2's one-time set-up is not safe to run on two threads at once.
    static std::once_flag initialised;
    std::call_once(initialised, [] { xmlInitParser(); });
    ScheduleRestart();
}

MarkupReader::~MarkupReader() = default;

void MarkupReader::ScheduleRestart()
{
    m_restart = true;
}

void MarkupReader::Read(std::string_view text)
{
    if (m_stopped) {
        return;
    }
    if (m_skippingText && m_pending.empty()) {
        const std::size_t markup = text.find('<');
        if (markup == std::string_view::npos) {
            return;
        }
        text.remove_prefix(markup);
        m_skippingText = false;
    }
    // libxml2 decodes only the character references of HTML 4 and cuts a value short at "&#0;".
    // Given every '&' as "&amp;", it passes the values on as written, for DecodeCharacterReferences.
    AppendEscaped(text, m_pending);
    PushPending(false);
}

void MarkupReader::Finish()
{
    if (!m_stopped) {
        PushPending(true);
    }
    m_pending.clear();
}

void MarkupReader::PushPending(bool finishing)
{
    std::size_t from = 0;
    while (!m_stopped) {
        const std::size_t size = m_pending.size();
        if (m_holdingTag) {
            // The parser gets the rest of a long start tag at once: it would look through the tag from
            // its start again for each piece of it.
            const std::size_t end = FindTagEnd(from);
            if (end == std::string::npos) {
                break;
            }
            m_holdingTag = false;
            if (end > from) {
                Push(m_pending.data() + from, end - from, false);
                from = end;
            }
            continue;
        }
        if (m_skippingText) {
            const std::size_t markup = m_pending.find('<', from);
            from = markup == std::string::npos ? size : markup;
            m_skippingText = markup == std::string::npos;
        }
        if (!m_sectionStops.empty()) {
            const std::size_t stop = std::min(m_pending.find_first_of(m_sectionStops, from), size);
            if (stop - from > 1) {
                std::string blank(" ");
                Push(blank.data(), blank.size(), false);
                from = stop;
                continue;
            }
        }
        if (size == from || (!finishing && size - from < kPieceSize)) {
            break;
        }
        const std::string_view rest = std::string_view(m_pending).substr(from);
        const std::size_t opener = AbruptCommentLength(rest, finishing);
        if (opener == kUndecided) {
            break;
        }
        if (opener != 0 && IsBetweenTags()) {
            std::string comment(kEmptyComment);
            Push(comment.data(), comment.size(), false);
            from += opener;
            continue;
        }
        // A piece ends right before a '<': libxml2 2.9.14's push parser loses "</script>" cut in two,
        // and rarely finds the end of a tag whose quoted value a piece cut. It also ends before a
        // comment that browsers end at once, which is looked at when the parser has read up to it.
        const std::size_t window = std::min(from + kPieceSize, size);
        std::size_t cut = NextAbruptComment(m_pending, from + 1, window);
        if (cut == std::string::npos) {
            const std::size_t last =
                std::string_view(m_pending).substr(from + 1, window - from - 1).rfind('<');
            cut = (finishing && window == size) || last == std::string_view::npos ? window : from + 1 + last;
            // Nor does a piece cut a character: the parser may be left holding the piece's end.
            while (cut < size && cut > from + 1 && IsContinuationByte(m_pending[cut])) {
                --cut;
            }
        }
        Push(m_pending.data() + from, cut - from, false);
        from = cut;
    }
    if (finishing && !m_stopped) {
        Push(m_pending.data() + from, m_pending.size() - from, true);
        from = m_pending.size();
    }
    m_pending.erase(0, from);
    if (m_pending.capacity() > kKeptPendingCapacity && m_pending.size() < kKeptPendingCapacity / 2) {
        m_pending.shrink_to_fit();
    }
}

void MarkupReader::Stop()
{
    m_stopped = true;
    if (m_parser->context) {
        xmlStopParser(m_parser->context.get());
    }
}

void MarkupReader::Push(char* data, std::size_t size, bool terminate)
{
    if (m_inRawText) {
        EndRawTextIn(data, size);
    }
    std::string_view text(data, size);
    std::string restartText;
    while (!m_stopped) {
        if (m_restart) {
            m_restart = false;
            htmlSAXHandler sax{};
            sax.startElement = &MarkupReader::OnStartElement;
            sax.serror = &IgnoreError;
            sax.initialized = XML_SAX2_MAGIC;
            m_parser->context.reset(
                htmlCreatePushParserCtxt(&sax, this, nullptr, 0, nullptr, XML_CHAR_ENCODING_UTF8));
            htmlParserCtxtPtr context = m_parser->context.get();
            if (context == nullptr) {
                m_stopped = true;
                return;
            }
            // No network, no messages, no switch of encoding: the text is UTF-8 already.
            htmlCtxtUseOptions(context,
                               HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR |
                                   HTML_PARSE_NOWARNING | HTML_PARSE_IGNORE_ENC | XML_PARSE_HUGE);
            context->depth = kIgnoredRootEndTags;
            m_tagStart = std::string::npos;
            restartText = std::string(kRootStart) + std::move(m_restartText);
            m_restartText.clear();
            restartText.append(text);
            text = restartText;
        }
        htmlParserCtxtPtr context = m_parser->context.get();
        htmlParseChunk(context, text.data(), static_cast<int>(text.size()), terminate ? 1 : 0);
        if (!m_restart) {
            break;
        }
        text = {};
    }
    m_holdingTag = false;
    m_skippingText = false;
    m_sectionStops = {};
    if (m_stopped || terminate) {
        return;
    }
    htmlParserCtxtPtr context = m_parser->context.get();
    if (context->instate == XML_PARSER_START_TAG) {
        // The lookup for the end of a start tag resumes with the wrong quote state when a piece ended
        // inside a quoted value; looking again from the tag's start is right, and it happens once:
        // the rest of the tag is held back until its end has come.
        context->checkIndex = 0;
        HoldTag();
    } else {
        m_skippingText = IsWaitingInText(text.size());
        if (!m_skippingText) {
            m_sectionStops = SectionStops();
        }
    }
}

bool MarkupReader::IsBetweenTags() const
{
    if (m_inRawText) {
        return false;
    }
    const htmlParserCtxtPtr context = m_parser->context.get();
    if (context == nullptr || m_restart) {
        return true;
    }
    if (context->instate != XML_PARSER_CONTENT || IsParserRawText(NameOf(context->name))) {
        return false;
    }
    // What the parser holds back is text waiting for more, or the start of markup waiting for its end.
    const xmlParserInputPtr input = context->input;
    return input->cur >= input->end || *input->cur != '<';
}

void MarkupReader::HoldTag()
{
    // The parser stands on the tag's '<' and has not read it yet; what follows is its text so far.
    const xmlParserInputPtr input = m_parser->context->input;
    const std::size_t start = input->consumed + static_cast<std::size_t>(input->cur - input->base);
    if (start != m_tagStart) {
        m_tagStart = start;
        m_tagScanned = 1;
        m_tagEnd.Reset();
    }
    m_holdingTag = true;
}

std::size_t MarkupReader::FindTagEnd(std::size_t from)
{
    // The tag's text is the parser's from its '<' on, then the pending text from `from` on; each
    // byte is looked at once, however many times the tag is looked for.
    const xmlParserInputPtr input = m_parser->context->input;
    auto* const held = const_cast<char*>(reinterpret_cast<const char*>(input->cur));
    const auto heldSize = static_cast<std::size_t>(input->end - input->cur);
    const auto byteAt = [&](std::size_t offset) -> char& {
        return offset < heldSize ? held[offset] : m_pending[from + (offset - heldSize)];
    };
    const std::size_t size = heldSize + (m_pending.size() - from);
    for (; m_tagScanned < size; ++m_tagScanned) {
        const TagEndScanner::Step step = m_tagEnd.Next(byteAt(m_tagScanned));
        if (step == TagEndScanner::Step::Inside) {
            continue;
        }
        std::size_t end = m_tagScanned;
        if (step == TagEndScanner::Step::EndBefore) {
            // The blank before the attribute too many ends the tag: the parser finds its end there.
            --end;
            byteAt(end) = '>';
        }
        ++m_tagScanned;
        m_tagEnd.Reset();
        return end < heldSize ? from : from + (end - heldSize) + 1;
    }
    return std::string::npos;
}

std::string_view MarkupReader::SectionStops() const
{
    // The parser holds back a comment until its end has come, and script and style until "</" and
    // the element's name. Nothing else in them changes what it finds, so a run of other bytes can
    // be given as one blank, which keeps apart what the run kept apart.
    const htmlParserCtxtPtr context = m_parser->context.get();
    if (context == nullptr || m_restart || m_inRawText || context->instate != XML_PARSER_CONTENT) {
        return {};
    }
    const xmlParserInputPtr input = context->input;
    const std::string_view held(reinterpret_cast<const char*>(input->cur),
                                static_cast<std::size_t>(input->end - input->cur));
    if (IsParserRawText(NameOf(context->name))) {
        // An end tag that the parser has not all of yet is left whole.
        constexpr std::size_t kLongestEndTag = sizeof("</script") - 1;
        const std::size_t tail = held.size() > kLongestEndTag ? held.size() - kLongestEndTag : 0;
        return held.find('<', tail) == std::string_view::npos ? "<" : "";
    }
    return held.substr(0, 4) == "<!--" ? "-!<>" : "";
}

bool MarkupReader::IsWaitingInText(std::size_t pushed) const
{
    // The parser holds back text until the '<' after it has come, however long the text runs. What it
    // makes of a run of text is the same once the run has a character other than a blank: it opens
    // the paragraph that text implies, if any, and the rest of the run changes nothing.
    const htmlParserCtxtPtr context = m_parser->context.get();
    if (context == nullptr || m_restart || context->instate != XML_PARSER_CONTENT ||
        IsParserRawText(NameOf(context->name))) {
        return false;
    }
    const xmlParserInputPtr input = context->input;
    const auto* const held = reinterpret_cast<const char*>(input->cur);
    const auto size = static_cast<std::size_t>(input->end - input->cur);
    if (size == 0 || held[0] == '<' || held[0] == '&') {
        return false;
    }
    if (!IsParserBlank(held[0])) {
        return true;
    }
    // The run's blanks before the last piece were looked through after the pieces they came in.
    for (std::size_t at = size > pushed ? size - pushed : 1; at < size; ++at) {
        if (held[at] == '<') {
            return false;
        }
        if (!IsParserBlank(held[at])) {
            return true;
        }
    }
    return false;
}

void MarkupReader::OnStartElement(void* self, const unsigned char* name, const unsigned char** attributes)
{
    auto& reader = *static_cast<MarkupReader*>(self);
    if (reader.m_stopped || reader.m_restart) {
        return;
    }
    // A tag that the end of the page cuts off is no tag in a browser: the parser stands at its end
    // otherwise, on its '>' or "/>".
    const xmlParserInputPtr input = reader.m_parser->context->input;
    if (input->cur >= input->end) {
        return;
    }
    const std::string_view tag = NameOf(name);
    reader.m_handler.OnStartTag(tag, TagAttributes(attributes));
    if (reader.m_stopped) {
        return;
    }
    if (IsRawText(tag)) {
        reader.BeginRawText(tag);
    } else if (!IsParserRawText(tag) && reader.m_parser->context->nameNr > kMaxDepth) {
        // The rest of the parser's text goes to the next parser; stopping discards it here.
        reader.m_restartText.assign(reinterpret_cast<const char*>(input->cur),
                                    static_cast<std::size_t>(input->end - input->cur));
        reader.ScheduleRestart();
        xmlStopParser(reader.m_parser->context.get());
    }
}

void MarkupReader::BeginRawText(std::string_view name)
{
    // The parser stands at the end of the start tag; what follows it, up to the end tag, is text.
    const xmlParserInputPtr input = m_parser->context->input;
    auto* at = const_cast<char*>(reinterpret_cast<const char*>(input->cur));
    const auto* end = reinterpret_cast<const char*>(input->end);
    if (at < end && *at == '>') {
        ++at;
    } else if (end - at >= 2 && at[0] == '/' && at[1] == '>') {
        at += 2;
    } else {
        return;
    }
    m_inRawText = true;
    m_rawTextEnd = name == "plaintext" ? std::string() : std::string(name);
    EndRawTextIn(at, static_cast<std::size_t>(end - at));
}

void MarkupReader::EndRawTextIn(char* text, std::size_t size)
{
    if (NeutraliseUntilEndTag(text, size, m_rawTextEnd) != std::string_view::npos) {
        m_inRawText = false;
    }
}

} // namespace quorvane
