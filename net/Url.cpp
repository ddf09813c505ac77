/*
 * Each function parses an address into a fresh libcurl URL handle and reads parts back through
 * UrlPart, which frees libcurl's copy and turns any failure into nothing. A failed parse gives
 * nothing, false, an empty host or the address unchanged, depending on the function.
 */
#include "net/Url.h"

#include "net/AsciiCase.h"
#include "net/CurlHandles.h"

#include <algorithm>

namespace quorvane {

std::optional<std::string> UrlPart(CURLU* url, CURLUPart part, unsigned flags)
{
    char* text = nullptr;
    const CURLUcode result = curl_url_get(url, part, &text, flags);
    // libcurl may hand out a copy even when it fails (a host that punycode cannot carry).
    const CurlText owned(text);
    if (result != CURLUE_OK || !owned) {
        return std::nullopt;
    }
    return std::string(owned.get());
}

std::optional<std::string> ResolveReference(const std::string& base, const std::string& reference)
{
    UrlHandle url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK) {
        return std::nullopt;
    }
    // Setting a second address on the handle that already holds the base makes libcurl resolve it
    // relative to that base.
    if (curl_url_set(url.get(), CURLUPART_URL, reference.c_str(), CURLU_URLENCODE) != CURLUE_OK) {
        return std::nullopt;
    }
    return UrlPart(url.get(), CURLUPART_URL);
}

std::string AsciiHostAddress(const std::string& address)
{
    const std::string host = HostOf(address);
    // A host whose bytes are all below 0x80 is already ASCII, so the address returns as given
    // without a second parse.
    if (std::all_of(
            host.begin(), host.end(), [](char byte) { return static_cast<unsigned char>(byte) < 0x80; })) {
        return address;
    }
    UrlHandle url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK) {
        return address;
    }
    // The host is read in punycode and written back, so that the whole address read next carries
    // the ASCII host; any failure keeps the original address.
    std::optional<std::string> ascii = UrlPart(url.get(), CURLUPART_HOST, CURLU_PUNYCODE);
    if (!ascii || curl_url_set(url.get(), CURLUPART_HOST, ascii->c_str(), 0) != CURLUE_OK) {
        return address;
    }
    return UrlPart(url.get(), CURLUPART_URL).value_or(address);
}

bool IsWebAddress(const std::string& address)
{
    UrlHandle url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK) {
        return false;
    }
    const std::optional<std::string> scheme = UrlPart(url.get(), CURLUPART_SCHEME);
    const std::optional<std::string> host = UrlPart(url.get(), CURLUPART_HOST);
    // The scheme matches in any letter case, and a parsed but empty host still makes the address
    // no web address.
    return scheme && (EqualsNoCase(*scheme, "http") || EqualsNoCase(*scheme, "https")) && host &&
           !host->empty();
}

std::string HostOf(const std::string& address)
{
    UrlHandle url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK) {
        return {};
    }
    return UrlPart(url.get(), CURLUPART_HOST).value_or(std::string());
}

} // namespace quorvane
