/*
 * Creates a libcurl share for cookies and routes its locking to one mutex per lock kind, so easy
 * handles on several threads can use one cookie store.
 */
#include "net/CookieJar.h"

namespace quorvane {

CookieJar::CookieJar()
    : m_share(curl_share_init())
{
    if (!m_share) {
        return;
    }
    curl_share_setopt(m_share.get(), CURLSHOPT_LOCKFUNC, &CookieJar::Lock);
    curl_share_setopt(m_share.get(), CURLSHOPT_UNLOCKFUNC, &CookieJar::Unlock);
    curl_share_setopt(m_share.get(), CURLSHOPT_USERDATA, this);
    curl_share_setopt(m_share.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
}

void CookieJar::Lock(CURL*, curl_lock_data data, curl_lock_access, void* self)
{
    // The access mode is ignored: shared and exclusive requests both take the kind's mutex
    // exclusively.
    static_cast<CookieJar*>(self)->m_locks[static_cast<std::size_t>(data)].lock();
}

void CookieJar::Unlock(CURL*, curl_lock_data data, void* self)
{
    static_cast<CookieJar*>(self)->m_locks[static_cast<std::size_t>(data)].unlock();
}

} // namespace quorvane
