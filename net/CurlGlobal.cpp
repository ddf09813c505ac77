#include "net/CurlGlobal.h"

#include <curl/curl.h>

#include <clocale>
#include <cstring>

namespace quorvane {

namespace {

// libcurl writes a host name of non-ASCII letters in punycode by the C library's character type,
// which a program starts with as plain ASCII; UTF-8 lets it read them.
void ReadTextAsUtf8()
{
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    if (current == nullptr || std::strcmp(current, "C") == 0 || std::strcmp(current, "POSIX") == 0) {
        std::setlocale(LC_CTYPE, "C.UTF-8");
    }
}

} // namespace

CurlGlobal::CurlGlobal() noexcept
    : m_ready(curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK)
{
    ReadTextAsUtf8();
}

CurlGlobal::~CurlGlobal()
{
    if (m_ready) {
        curl_global_cleanup();
    }
}

} // namespace quorvane
