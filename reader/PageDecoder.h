#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane {

// What a page's bytes are written in: one of the encodings decoded here, or another one that
// iconv knows by `name`.
struct PageEncoding
{
    enum class Kind
    {
        Utf8,
        Windows1252,
        Utf16Le,
        Utf16Be,
        Other
    };
    Kind kind = Kind::Utf8;
    std::string name = "UTF-8";
};

// The encoding that a charset label names, read as browsers read labels (so "ISO-8859-1" and
// "ascii" are windows-1252, "gb2312" is GB18030); nothing for a label that no decoder here knows.
[[nodiscard]] std::optional<PageEncoding> EncodingForLabel(std::string_view label);

// The charset that a Content-Type value (or a meta element's content) names, without quotes;
// empty when it names none.
[[nodiscard]] std::string_view CharsetParameter(std::string_view contentType);

// Turns a page's bytes into UTF-8 piece by piece, as a browser decodes them: every byte sequence
// that is no character of the encoding becomes U+FFFD, and so does a NUL byte, which HTML never
// keeps in an attribute value. Lives for one page, on the thread that reads it.
class PageDecoder
{
public:
    explicit PageDecoder(const PageEncoding& encoding);
    ~PageDecoder();
    PageDecoder(const PageDecoder&) = delete;
    PageDecoder& operator=(const PageDecoder&) = delete;

    // Appends to `out` the text of `bytes`, which continue the bytes given before; a character that
    // the end of `bytes` cuts waits for the next call.
    void Decode(std::string_view bytes, std::string& out);
    // Appends what the bytes given last left waiting: a cut character becomes U+FFFD.
    void Finish(std::string& out);

private:
    struct Converter;

    void DecodeUtf8(std::string_view bytes, std::string& out);
    void DecodeUtf16(std::string_view bytes, bool bigEndian, std::string& out);
    void AppendUnit(std::uint32_t unit, std::string& out);

    PageEncoding::Kind m_kind;
    // The bytes of a character cut by the end of the last piece.
    std::string m_carry;
    // A UTF-16 high surrogate waiting for its low half; 0 when none waits.
    std::uint32_t m_highSurrogate = 0;
    // The iconv conversion of Kind::Other.
    std::unique_ptr<Converter> m_converter;
};

} // namespace quorvane
