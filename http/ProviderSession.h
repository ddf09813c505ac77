#pragma once

#include "net/Session.h"

#include <cstdint>
#include <string>

namespace quorvane {

class StatusObserver;

// An internet session that turns its requests' status events into one line of status text and
// shows that line in a status window when one is given. Lives on the thread of its provider.
class ProviderSession
{
public:
    ProviderSession(const std::string& agent, StatusObserver* window);
    virtual ~ProviderSession() = default;
    ProviderSession(const ProviderSession&) = delete;
    ProviderSession& operator=(const ProviderSession&) = delete;

    // Composes the status line for one event; `information` is read as the event defines it.
    virtual void OnStatusCallback(std::uintptr_t context,
                                  std::uint32_t status,
                                  const void* information,
                                  std::uint32_t informationLength);

    // Formats one status line in the manner of printf (at most 511 bytes), stores it and shows it.
    [[gnu::format(printf, 2, 3)]] void SetStatus(const char* format, ...);

    Session& Internet() { return m_internet; }

    StatusObserver* statusWindow = nullptr;
    std::string statusText;

private:
    Session m_internet;
};

// Longest status line kept, in bytes.
inline constexpr std::size_t kMaxStatusLine = 511;

} // namespace quorvane
