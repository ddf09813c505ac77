#pragma once

namespace quorvane {

// Initialises libcurl for the process, and reads text as UTF-8 where the process has no character
// set of its own, so that libcurl can convert non-ASCII host names. Create one at the top of main,
// before any thread starts: neither set-up is thread-safe.
class CurlGlobal
{
public:
    CurlGlobal() noexcept;
    ~CurlGlobal();
    CurlGlobal(const CurlGlobal&) = delete;
    CurlGlobal& operator=(const CurlGlobal&) = delete;

    [[nodiscard]] bool IsReady() const { return m_ready; }

private:
    bool m_ready = false;
};

} // namespace quorvane
