/*
 * Wraps each libcurl handle type in a std::unique_ptr whose deleter calls the matching libcurl
 * release function. A handle is therefore freed exactly once, when its owner is destroyed or
 * reset.
 */
#pragma once

#include <curl/curl.h>

#include <memory>

namespace quorvane {

// One owner type per libcurl handle kind: move-only, zero overhead, null-safe.
template <auto Release> struct CurlRelease
{
    // One deleter template serves every handle type, since the release function is a template
    // argument.
    template <class Handle> void operator()(Handle* handle) const noexcept
    {
        if (handle != nullptr) {
            Release(handle);
        }
    }
};

using EasyHandle = std::unique_ptr<CURL, CurlRelease<curl_easy_cleanup>>;
using MultiHandle = std::unique_ptr<CURLM, CurlRelease<curl_multi_cleanup>>;
using HeaderList = std::unique_ptr<curl_slist, CurlRelease<curl_slist_free_all>>;
using ShareHandle = std::unique_ptr<CURLSH, CurlRelease<curl_share_cleanup>>;
using UrlHandle = std::unique_ptr<CURLU, CurlRelease<curl_url_cleanup>>;
using CurlText = std::unique_ptr<char, CurlRelease<curl_free>>;

} // namespace quorvane
