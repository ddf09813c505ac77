#include "reader/LinkResolver.h"

#include "net/AsciiCase.h"
#include "net/ControlCharacters.h"
#include "net/Trim.h"
#include "net/Url.h"

#include <algorithm>
#include <string_view>

namespace quorvane {

namespace {

// Browsers drop tabs and line breaks anywhere in an address and control bytes and spaces at its ends.
std::string CleanReference(std::string_view value)
{
    value = TrimIf(value, [](char byte) { return static_cast<unsigned char>(byte) <= ' '; });
    std::string cleaned;
    cleaned.reserve(value.size());
    for (const char byte : value) {
        if (byte != '\t' && byte != '\n' && byte != '\r') {
            cleaned += byte;
        }
    }
    return cleaned;
}

bool IsWebScheme(std::string_view scheme)
{
    return EqualsNoCase(scheme, "http") || EqualsNoCase(scheme, "https");
}

// Percent-encodes what a browser encodes before it sends an address and the URL parser would
// otherwise reject or pass on raw: blanks, control bytes, non-ASCII bytes, quotes and angle brackets.
std::string EncodeUnsafeBytes(std::string_view value)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(value.size());
    for (const char byte : value) {
        const auto code = static_cast<unsigned char>(byte);
        if (code <= ' ' || code >= 0x7F || byte == '"' || byte == '<' || byte == '>' || byte == '`') {
            encoded += '%';
            encoded += kHex[code >> 4];
            encoded += kHex[code & 0x0F];
        } else {
            encoded += byte;
        }
    }
    return encoded;
}

// The whole address, without a port that is its scheme's default.
std::optional<std::string> UrlText(CURLU* url)
{
    return UrlPart(url, CURLUPART_URL, CURLU_NO_DEFAULT_PORT);
}

// The URL of `reference` resolved against `base`, or parsed alone when `base` is null; null when
// libcurl cannot parse it.
UrlHandle ParseReference(CURLU* base, const std::string& reference)
{
    UrlHandle url(base != nullptr ? curl_url_dup(base) : curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, reference.c_str(), 0) != CURLUE_OK) {
        return nullptr;
    }
    return url;
}

} // namespace

std::string_view SchemeOf(std::string_view value)
{
    const auto isAlpha = [](char byte) {
        return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
    };
    if (value.empty() || !isAlpha(value.front())) {
        return {};
    }
    for (std::size_t i = 1; i < value.size(); ++i) {
        const char byte = value[i];
        if (byte == ':') {
            return value.substr(0, i);
        }
        if (!isAlpha(byte) && !(byte >= '0' && byte <= '9') && byte != '+' && byte != '-' && byte != '.') {
            break;
        }
    }
    return {};
}

LinkResolver::LinkResolver(const std::string& pageAddress, const std::string& siteFolder)
    : m_local(EqualsNoCase(SchemeOf(pageAddress), "file"))
{
    if (m_local && !siteFolder.empty()) {
        m_siteFolder = ParseReference(nullptr, siteFolder);
    }
    Rebase(pageAddress);
}

CURLU* LinkResolver::BaseFor(std::string& reference) const
{
    if (m_siteFolder && reference.starts_with('/') && !reference.starts_with("//")) {
        reference.insert(0, 1, '.');
        return m_siteFolder.get();
    }
    return m_base.get();
}

bool LinkResolver::Lists(std::string_view scheme) const
{
    return IsWebScheme(scheme) || (m_local && EqualsNoCase(scheme, "file"));
}

bool LinkResolver::SetBase(const std::string& reference)
{
    const std::string cleaned = CleanReference(reference);
    const std::string_view scheme = SchemeOf(cleaned);
    if (!scheme.empty() && !Lists(scheme)) {
        return false;
    }
    std::string absolute = cleaned;
    if (m_base) {
        if (cleaned.empty() || cleaned.front() == '#') {
            return false;
        }
        std::string encoded = EncodeUnsafeBytes(cleaned);
        CURLU* base = BaseFor(encoded);
        const UrlHandle url = ParseReference(base, encoded);
        const std::optional<std::string> text = url ? UrlText(url.get()) : std::nullopt;
        if (!text) {
            return false;
        }
        absolute = *text;
    }
    return Rebase(absolute);
}

bool LinkResolver::Rebase(const std::string& reference)
{
    UrlHandle url = ParseReference(nullptr, EncodeUnsafeBytes(CleanReference(reference)));
    if (!url) {
        return false;
    }
    const std::optional<std::string> scheme = UrlPart(url.get(), CURLUPART_SCHEME);
    // Relative references never carry the base's fragment, and libcurl would keep it.
    if (!scheme || !Lists(*scheme) || curl_url_set(url.get(), CURLUPART_FRAGMENT, nullptr, 0) != CURLUE_OK) {
        return false;
    }
    std::optional<std::string> text = UrlText(url.get());
    if (!text) {
        return false;
    }
    m_base = std::move(url);
    m_baseText = std::move(*text);
    return true;
}

std::optional<std::string> LinkResolver::Resolve(const std::string& value) const
{
    const std::string cleaned = CleanReference(value);
    const std::string_view scheme = SchemeOf(cleaned);
    if (!scheme.empty() && !Lists(scheme)) {
        return std::nullopt;
    }
    if (!m_base && cleaned.empty()) {
        return std::nullopt;
    }
    // libcurl resolves these two against the base's directory; a browser keeps the whole base.
    if (m_base && cleaned.empty()) {
        return m_baseText;
    }
    const bool fragmentOnly = m_base && cleaned.front() == '#';
    std::string reference = EncodeUnsafeBytes(fragmentOnly ? m_baseText + cleaned : cleaned);
    CURLU* base = fragmentOnly ? nullptr : BaseFor(reference);
    const UrlHandle url = ParseReference(base, reference);
    std::optional<std::string> text = url ? UrlText(url.get()) : std::nullopt;
    // What cannot be parsed is listed as written, but never with a byte that a terminal acts on.
    return text ? std::move(text) : std::optional<std::string>(PercentEncodeControls(cleaned));
}

} // namespace quorvane
