/*
 * Turns a page's bytes into UTF-8. EncodingForLabel maps a charset label to a PageEncoding, first
 * through the fixed table, then through any name iconv can open; CharsetParameter pulls that label
 * out of a Content-Type value. A PageDecoder is built from the encoding and fed piece after piece
 * through Decode, which first prepends the bytes the previous piece left unfinished in m_carry; in
 * UTF-16 a pending high surrogate also waits in m_highSurrogate between calls. Finish comes last:
 * it writes one U+FFFD for anything still unfinished and clears both.
 */
#include "reader/PageDecoder.h"

#include "net/AsciiCase.h"
#include "net/Trim.h"
#include "reader/TextScan.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>
#include <type_traits>

namespace quorvane {

namespace {

// The UTF-8 bytes of U+FFFD, written for each NUL, for each byte that starts no valid character,
// and for a character the page leaves unfinished.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// One table entry: a label in lower case, how its bytes are decoded, and the name kept in the
// PageEncoding, which iconv opens when the kind is Other.
struct Label
{
    std::string_view label;
    PageEncoding::Kind kind;
    std::string_view name;
};

// The labels that browsers read differently from iconv, or that are decoded here without it.
constexpr Label kLabels[] = {
    {"unicode-1-1-utf-8", PageEncoding::Kind::Utf8, "UTF-8"},
    {"unicode11utf8", PageEncoding::Kind::Utf8, "UTF-8"},
    {"unicode20utf8", PageEncoding::Kind::Utf8, "UTF-8"},
    {"utf-8", PageEncoding::Kind::Utf8, "UTF-8"},
    {"utf8", PageEncoding::Kind::Utf8, "UTF-8"},
    {"x-unicode20utf8", PageEncoding::Kind::Utf8, "UTF-8"},
    {"ansi_x3.4-1968", PageEncoding::Kind::Windows1252, "windows-1252"},
    {"ascii", PageEncoding::Kind::Windows1252, "windows-1252"},
    {"cp1252", PageEncoding::Kind::Windows1252, "windows-1252"},
    {"cp819", PageEncoding::Kind::Windows1252, "windows-1252"},
    {"csisolatin1", PageEncoding::Kind::Windows1252, "windows-1252"},
    {"ibm819", PageEncoding::Kind::Windows1252, "windows-1252"},
    {"iso-8859-1", PageEncoding::Kind::Windows1252, "windows-1252"},
    {"iso-ir-100", PageEncoding::Kind::Windows1252, "windows-1252"},
    {"iso8859-1", PageEncoding::Kind::Windows1252, "windows-1252"},
    {"iso88591", PageEncoding::Kind::Windows1252, "windows-1252"},
    {"iso_8859-1", PageEncoding::Kind::Windows1252, "windows-1252"},
    {"iso_8859-1:1987", PageEncoding::Kind::Windows1252, "windows-1252"},
    {"l1", PageEncoding::Kind::Windows1252, "windows-1252"},
    {"latin1", PageEncoding::Kind::Windows1252, "windows-1252"},
    {"us-ascii", PageEncoding::Kind::Windows1252, "windows-1252"},
    {"windows-1252", PageEncoding::Kind::Windows1252, "windows-1252"},
    {"x-cp1252", PageEncoding::Kind::Windows1252, "windows-1252"},
    {"csunicode", PageEncoding::Kind::Utf16Le, "UTF-16LE"},
    {"iso-10646-ucs-2", PageEncoding::Kind::Utf16Le, "UTF-16LE"},
    {"ucs-2", PageEncoding::Kind::Utf16Le, "UTF-16LE"},
    {"unicode", PageEncoding::Kind::Utf16Le, "UTF-16LE"},
    {"unicodefeff", PageEncoding::Kind::Utf16Le, "UTF-16LE"},
    {"utf-16", PageEncoding::Kind::Utf16Le, "UTF-16LE"},
    {"utf-16le", PageEncoding::Kind::Utf16Le, "UTF-16LE"},
    {"unicodefffe", PageEncoding::Kind::Utf16Be, "UTF-16BE"},
    {"utf-16be", PageEncoding::Kind::Utf16Be, "UTF-16BE"},
    {"chinese", PageEncoding::Kind::Other, "GB18030"},
    {"csgb2312", PageEncoding::Kind::Other, "GB18030"},
    {"gb2312", PageEncoding::Kind::Other, "GB18030"},
    {"gb_2312", PageEncoding::Kind::Other, "GB18030"},
    {"gb_2312-80", PageEncoding::Kind::Other, "GB18030"},
    {"gbk", PageEncoding::Kind::Other, "GB18030"},
    {"x-gbk", PageEncoding::Kind::Other, "GB18030"},
    {"csshiftjis", PageEncoding::Kind::Other, "CP932"},
    {"ms932", PageEncoding::Kind::Other, "CP932"},
    {"ms_kanji", PageEncoding::Kind::Other, "CP932"},
    {"shift-jis", PageEncoding::Kind::Other, "CP932"},
    {"shift_jis", PageEncoding::Kind::Other, "CP932"},
    {"sjis", PageEncoding::Kind::Other, "CP932"},
    {"windows-31j", PageEncoding::Kind::Other, "CP932"},
    {"x-sjis", PageEncoding::Kind::Other, "CP932"},
    {"cseuckr", PageEncoding::Kind::Other, "CP949"},
    {"euc-kr", PageEncoding::Kind::Other, "CP949"},
    {"korean", PageEncoding::Kind::Other, "CP949"},
    {"ks_c_5601-1987", PageEncoding::Kind::Other, "CP949"},
    {"windows-949", PageEncoding::Kind::Other, "CP949"},
    {"big5", PageEncoding::Kind::Other, "BIG5-HKSCS"},
    {"cn-big5", PageEncoding::Kind::Other, "BIG5-HKSCS"},
    {"csbig5", PageEncoding::Kind::Other, "BIG5-HKSCS"},
    {"x-x-big5", PageEncoding::Kind::Other, "BIG5-HKSCS"},
    {"csisolatin5", PageEncoding::Kind::Other, "CP1254"},
    {"iso-8859-9", PageEncoding::Kind::Other, "CP1254"},
    {"iso8859-9", PageEncoding::Kind::Other, "CP1254"},
    {"iso_8859-9", PageEncoding::Kind::Other, "CP1254"},
    {"l5", PageEncoding::Kind::Other, "CP1254"},
    {"latin5", PageEncoding::Kind::Other, "CP1254"},
    {"iso-8859-11", PageEncoding::Kind::Other, "CP874"},
    {"tis-620", PageEncoding::Kind::Other, "CP874"},
    {"dos-874", PageEncoding::Kind::Other, "CP874"},
};

// Deleter of an iconv handle; OpenIconv turns iconv's failure value into null, so only handles
// that iconv_open returned reach iconv_close.
struct IconvClose
{
    void operator()(void* handle) const noexcept
    {
        if (handle != nullptr) {
            iconv_close(static_cast<iconv_t>(handle));
        }
    }
};
using IconvHandle = std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvClose>;

// A converter from `name` to UTF-8, or null when iconv does not know the name; it serves both to
// test a label and to decode a page.
IconvHandle OpenIconv(const std::string& name)
{
    const iconv_t handle = iconv_open("UTF-8", name.c_str());
    return IconvHandle(handle == reinterpret_cast<iconv_t>(-1) ? nullptr : handle);
}

// Appends ASCII bytes as they are, except NUL.
void AppendAscii(std::string_view bytes, std::string& out)
{
    // Each NUL becomes one U+FFFD: "a\0b" is appended as "a", U+FFFD, "b". It is also given
    // iconv's UTF-8 output, where a zero byte can only be a NUL, since no multi-byte UTF-8
    // character contains one.
    std::size_t from = 0;
    for (std::size_t at = bytes.find('\0'); at != std::string_view::npos; at = bytes.find('\0', from)) {
        out.append(bytes.substr(from, at - from));
        out += kReplacement;
        from = at + 1;
    }
    out.append(bytes.substr(from));
}

} // namespace

// The label is trimmed and lowered before lookup, so " Latin1 " becomes "latin1" and maps to
// Windows1252 with the name "windows-1252". The table wins over iconv for the labels it lists.
std::optional<PageEncoding> EncodingForLabel(std::string_view label)
{
    label = TrimBlanks(label);
    std::string lower(label);
    for (char& byte : lower) {
        byte = LowerAscii(byte);
    }
    for (const Label& known : kLabels) {
        if (known.label == lower) {
            return PageEncoding{known.kind, std::string(known.name)};
        }
    }
    // An empty label is refused before iconv is asked about it; any other label that iconv opens
    // is kept as Other under its lower-case spelling.
    if (lower.empty() || !OpenIconv(lower)) {
        return std::nullopt;
    }
    return PageEncoding{PageEncoding::Kind::Other, lower};
}

// Finds "charset" in any letter case, allows blanks around '=', and returns the value. For
// text/html; charset="Shift_JIS" it returns Shift_JIS; unquoted, as in charset=utf-8; q=1, the
// value stops at a blank or ';'.
std::string_view CharsetParameter(std::string_view contentType)
{
    constexpr std::string_view kCharset = "charset";
    std::size_t pos = 0;
    while ((pos = FindNoCase(contentType, kCharset, pos)) != kNotFound) {
        pos += kCharset.size();
        const std::string_view rest = contentType.substr(pos);
        std::size_t at = 0;
        while (at < rest.size() && IsBlank(rest[at])) {
            ++at;
        }
        // A "charset" not followed by '=' is skipped, and the search resumes just past it, so
        // "charset-x; charset=utf-8" still finds utf-8.
        if (at >= rest.size() || rest[at] != '=') {
            continue;
        }
        ++at;
        while (at < rest.size() && IsBlank(rest[at])) {
            ++at;
        }
        // A quoted value runs to the next quote of the same kind; without a closing quote the
        // result is empty.
        if (at < rest.size() && (rest[at] == '"' || rest[at] == '\'')) {
            const std::size_t close = rest.find(rest[at], at + 1);
            return close == std::string_view::npos ? std::string_view() : rest.substr(at + 1, close - at - 1);
        }
        const std::size_t end = rest.find_first_of(" \t\n\f\r;", at);
        return rest.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    }
    // Empty when no occurrence of "charset" is followed by '='.
    return {};
}

// The iconv conversion, with the bytes of a cut character kept between pieces.
struct PageDecoder::Converter
{
    IconvHandle handle;
};

// Only Kind::Other needs iconv; UTF-8, windows-1252 and UTF-16 are decoded by hand below.
PageDecoder::PageDecoder(const PageEncoding& encoding)
    : m_kind(encoding.kind)
{
    if (m_kind == PageEncoding::Kind::Other) {
        m_converter = std::make_unique<Converter>(Converter{OpenIconv(encoding.name)});
        // A name that iconv no longer knows reads as UTF-8, the default of pages.
        if (!m_converter->handle) {
            m_kind = PageEncoding::Kind::Utf8;
        }
    }
}

PageDecoder::~PageDecoder() = default;

void PageDecoder::Decode(std::string_view bytes, std::string& out)
{
    std::string joined;
    if (!m_carry.empty()) {
        joined = std::move(m_carry) + std::string(bytes);
        // The moved-from string is valid but unspecified, so it is cleared before the decoders
        // below may fill it again.
        m_carry.clear();
        bytes = joined;
    }
    switch (m_kind) {
    case PageEncoding::Kind::Utf8:
        DecodeUtf8(bytes, out);
        return;
    case PageEncoding::Kind::Windows1252:
        // ASCII runs are copied through AppendAscii, and each byte of 0x80 or more is mapped alone
        // through Windows1252CodePoint; every byte is a whole character here, so nothing is ever
        // carried.
        for (std::size_t at = 0; at < bytes.size();) {
            std::size_t run = at;
            while (run < bytes.size() && static_cast<unsigned char>(bytes[run]) < 0x80) {
                ++run;
            }
            AppendAscii(bytes.substr(at, run - at), out);
            if (run < bytes.size()) {
                AppendUtf8(out, Windows1252CodePoint(static_cast<unsigned char>(bytes[run])));
                ++run;
            }
            at = run;
        }
        return;
    case PageEncoding::Kind::Utf16Le:
    case PageEncoding::Kind::Utf16Be:
        DecodeUtf16(bytes, m_kind == PageEncoding::Kind::Utf16Be, out);
        return;
    case PageEncoding::Kind::Other:
        break;
    }
    // A first guess of four output bytes per input byte plus slack; E2BIG doubles it and the loop
    // resumes where iconv stopped.
    std::string converted(bytes.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    std::size_t written = 0;
    while (inLeft > 0) {
        char* outAt = converted.data() + written;
        std::size_t outLeft = converted.size() - written;
        const std::size_t result = iconv(m_converter->handle.get(), &in, &inLeft, &outAt, &outLeft);
        // iconv advances outAt and shrinks outLeft, so the count written is recomputed from what
        // room is left after each call.
        written = converted.size() - outLeft;
        // A result other than -1 means every input byte was converted.
        if (result != static_cast<std::size_t>(-1)) {
            break;
        }
        if (errno == E2BIG) {
            converted.resize(converted.size() * 2);
        } else if (errno == EINVAL) {
            // A character cut by the end of the piece: it is completed by the next one.
            m_carry.assign(in, inLeft);
            // The unfinished bytes wait in m_carry, and Decode puts them in front of the next
            // piece.
            break;
        } else {
            // A byte that starts no character of the encoding: skip it, as browsers do.
            if (converted.size() - written < kReplacement.size()) {
                converted.resize(converted.size() * 2);
            }
            converted.replace(written, kReplacement.size(), kReplacement);
            written += kReplacement.size();
            ++in;
            --inLeft;
        }
    }
    // Only the bytes iconv actually wrote are kept, with each NUL replaced.
    AppendAscii(std::string_view(converted).substr(0, written), out);
}

// Bytes left in m_carry or a high surrogate without its low half stand for one unfinished
// character, reported as a single U+FFFD; both are cleared afterwards.
void PageDecoder::Finish(std::string& out)
{
    if (!m_carry.empty() || m_highSurrogate != 0) {
        out += kReplacement;
    }
    m_carry.clear();
    m_highSurrogate = 0;
}

// `copied` marks the first byte not yet appended: valid bytes are appended in one run by flush,
// only when a replacement, a cut or the end interrupts them.
void PageDecoder::DecodeUtf8(std::string_view bytes, std::string& out)
{
    const auto* const data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    std::size_t at = 0;
    std::size_t copied = 0;
    const auto flush = [&](std::size_t end) {
        AppendAscii(bytes.substr(copied, end - copied), out);
        copied = end;
    };
    while (at < size) {
        // Runs of ASCII, most of a page, are passed over eight bytes at a time.
        constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
        while (at + sizeof(std::uint64_t) <= size) {
            std::uint64_t word = 0;
            // memcpy reads the eight bytes without relying on alignment; a word with no high bit
            // set is eight ASCII bytes.
            std::memcpy(&word, data + at, sizeof word);
            if ((word & kHighBits) != 0) {
                break;
            }
            at += sizeof word;
        }
        if (at == size) {
            break;
        }
        const unsigned char lead = data[at];
        if (lead < 0x80) {
            ++at;
            continue;
        }
        // The lead byte tells the length, and the bounds of the byte after it rule out overlong forms,
        // surrogates and values past U+10FFFF.
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        // The bounds on the second byte: after E0 it must be A0 to BF, after ED 80 to 9F, which
        // excludes the surrogates, after F0 90 to BF, and after F4 80 to 8F.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        }
        // `valid` counts the lead byte and the continuation bytes that fit; it stays 0 for C0, C1,
        // F5 to FF and a stray continuation byte.
        std::size_t valid = length == 0 ? 0 : 1;
        while (valid > 0 && valid < length && at + valid < size) {
            const unsigned char next = data[at + valid];
            if (next < (valid == 1 ? low : 0x80) || next > (valid == 1 ? high : 0xBF)) {
                break;
            }
            ++valid;
        }
        if (length != 0 && valid == length) {
            at += length;
            continue;
        }
        // For example a piece ending in E2 82 gives valid 2 at the very end; both bytes are
        // carried, and a next piece starting with AC completes the character.
        if (valid > 0 && at + valid == size) {
            // A character cut by the end of the piece.
            flush(at);
            m_carry.assign(bytes.substr(at));
            copied = size;
            return;
        }
        // The longest start of a character that cannot go on becomes one U+FFFD.
        flush(at);
        out += kReplacement;
        // E2 82 41 gives valid 2, so one U+FFFD replaces E2 82 and 'A' is read next; a lone C0 is
        // skipped one byte at a time.
        at += valid == 0 ? 1 : valid;
        copied = at;
    }
    // Appends the valid bytes after the last replacement or cut.
    flush(size);
}

// A high surrogate waits for the next unit: D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
// U+1F600. A high surrogate followed by anything else becomes U+FFFD, and the unit is then read on
// its own.
void PageDecoder::AppendUnit(std::uint32_t unit, std::string& out)
{
    if (m_highSurrogate != 0) {
        const std::uint32_t high = m_highSurrogate;
        m_highSurrogate = 0;
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
            return;
        }
        out += kReplacement;
    }
    // The high half may be the last unit of a piece, so it is kept in the member rather than a
    // local; Finish reports it if nothing follows.
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        m_highSurrogate = unit;
    } else if (unit == 0 || (unit >= 0xDC00 && unit <= 0xDFFF)) {
        out += kReplacement;
    } else {
        AppendUtf8(out, unit);
    }
}

// Bytes are read in pairs, the first byte high when bigEndian: 41 00 gives 0x0041 in little-endian
// order. An odd last byte is kept in m_carry, and Decode joins it to the next piece.
void PageDecoder::DecodeUtf16(std::string_view bytes, bool bigEndian, std::string& out)
{
    std::size_t at = 0;
    for (; at + 1 < bytes.size(); at += 2) {
        const auto first = static_cast<unsigned char>(bytes[at]);
        const auto second = static_cast<unsigned char>(bytes[at + 1]);
        AppendUnit(bigEndian ? (first << 8U) | second : (second << 8U) | first, out);
    }
    m_carry.assign(bytes.substr(at));
}

} // namespace quorvane
