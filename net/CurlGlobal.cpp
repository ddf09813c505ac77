#include "net/CurlGlobal.h"

#include <curl/curl.h>

namespace quorvane {

CurlGlobal::CurlGlobal() noexcept
    : m_ready(curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK)
{}

CurlGlobal::~CurlGlobal()
{
    if (m_ready) {
        curl_global_cleanup();
    }
}

} // namespace quorvane
