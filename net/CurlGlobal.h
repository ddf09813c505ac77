#pragma once

namespace quorvane {

// Initialises libcurl for the process. Create one at the top of main, before any thread starts:
// libcurl's global set-up is not thread-safe.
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
