#pragma once

#include "net/CurlHandles.h"

#include <array>
#include <mutex>

namespace quorvane {

// The cookies of one check, kept in memory and shared by all its requests (the page and every
// probe), so that a server that sets a cookie and redirects to itself is followed as a browser
// would. Never written to disk. Safe to use from several threads.
class CookieJar
{
public:
    CookieJar();
    CookieJar(const CookieJar&) = delete;
    CookieJar& operator=(const CookieJar&) = delete;
    ~CookieJar() = default;

    // The libcurl share that holds the cookies; null when libcurl could not make one.
    [[nodiscard]] CURLSH* Share() const { return m_share.get(); }

private:
    static void Lock(CURL*, curl_lock_data, curl_lock_access, void* self);
    static void Unlock(CURL*, curl_lock_data, void* self);

    // One lock for each kind of data, since libcurl may hold the share's own while it takes another.
    std::array<std::mutex, CURL_LOCK_DATA_LAST> m_locks;
    ShareHandle m_share;
};

} // namespace quorvane
