/*
 * Turns a libcurl result code and its error detail into one short line for the user. Codes with
 * fixed wording map through ShortMessage, and TLS failures append libcurl's detail. Two codes are
 * reclassified by keywords found in the detail. Other codes fall back to the detail or to
 * libcurl's generic text, and the result is trimmed and capped at kMaxFailureMessage.
 */
#include "net/FailureMessage.h"

#include "net/Trim.h"

#include <cstring>

namespace quorvane {

namespace {

const char* ShortMessage(CURLcode code)
{
    // Returns null for codes without fixed wording, which sends FailureMessage to the detail or to
    // curl_easy_strerror.
    switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
        return "The URL does not use a recognized protocol";
    case CURLE_URL_MALFORMAT:
        return "The URL is invalid";
    case CURLE_COULDNT_RESOLVE_PROXY:
        return "The proxy server name could not be resolved";
    case CURLE_COULDNT_RESOLVE_HOST:
        return "The server name or address could not be resolved";
    case CURLE_COULDNT_CONNECT:
        return "A connection with the server could not be established";
    case CURLE_OPERATION_TIMEDOUT:
        return kTimedOutMessage;
    case CURLE_ABORTED_BY_CALLBACK:
        return kCanceledMessage;
    case CURLE_PARTIAL_FILE:
        return "The connection with the server was terminated abnormally";
    case CURLE_GOT_NOTHING:
        return "The server closed the connection without answering";
    case CURLE_WEIRD_SERVER_REPLY:
        return "The server returned an invalid or unrecognized response";
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        return "The connection with the server was reset";
    case CURLE_TOO_MANY_REDIRECTS:
        return "The request was redirected too many times";
    case CURLE_OUT_OF_MEMORY:
        return "Not enough memory to complete the operation";
    case CURLE_PEER_FAILED_VERIFICATION:
    // A bad certificate file is reported in the same words as a failed peer check. ShowsDetail
    // leaves it out, so no detail is appended.
    case CURLE_SSL_CACERT_BADFILE:
        return "The server's security certificate could not be verified";
    case CURLE_SSL_CONNECT_ERROR:
        return "A secure connection with the server could not be established";
    case CURLE_BAD_CONTENT_ENCODING:
        return "The content encoding of the response is invalid";
    default:
        return nullptr;
    }
}

// TLS failures differ in cause (expired, wrong name, unknown issuer); libcurl's detail says which.
bool ShowsDetail(CURLcode code)
{
    return code == CURLE_PEER_FAILED_VERIFICATION || code == CURLE_SSL_CONNECT_ERROR;
}

} // namespace

std::string FailureMessage(CURLcode code, const char* detail)
{
    // An empty detail counts as none, so an unfilled error buffer never produces a bare ": " or an
    // empty message.
    const bool hasDetail = detail != nullptr && detail[0] != '\0';
    // libcurl files an answer that is not HTTP, and headers past its limit, under codes that name
    // other causes; its detail tells them apart.
    if (hasDetail && code == CURLE_UNSUPPORTED_PROTOCOL && std::strstr(detail, "HTTP") != nullptr) {
        return kNotHttpMessage;
    }
    if (hasDetail && code == CURLE_RECV_ERROR && std::strstr(detail, "headers") != nullptr) {
        return kHeadersTooLargeMessage;
    }
    std::string message;
    if (const char* text = ShortMessage(code)) {
        message = text;
        if (ShowsDetail(code) && hasDetail) {
            message += ": ";
            message += detail;
        }
    } else {
        // For a code without fixed wording, libcurl's own detail is used when present; otherwise
        // its generic text for the code.
        message = hasDetail ? detail : curl_easy_strerror(code);
    }
    // Trailing newlines and spaces are cut: "timeout\n " becomes "timeout".
    message.resize(TrimEndIf(message, [](char byte) { return byte == '\n' || byte == ' '; }).size());
    // The cap applies to the whole line, detail included, and runs after trimming.
    if (message.size() > kMaxFailureMessage) {
        message.resize(kMaxFailureMessage);
    }
    return message;
}

} // namespace quorvane
