#pragma once

#include <cstdint>
#include <string>

namespace quorvane {

// Progress events of one request, numbered as the status lines of the provider expect them.
enum class StatusEventCode : std::uint32_t
{
    ResolvingName = 10,
    NameResolved = 11,
    ConnectingToServer = 20,
    ConnectedToServer = 21,
    SendingRequest = 30,
    RequestSent = 31,
    ReceivingResponse = 40,
    ResponseReceived = 41,
    ClosingConnection = 50,
    ConnectionClosed = 51,
    HandleCreated = 60,
    HandleClosing = 70,
    RequestComplete = 100,
};

// The outcome carried by a RequestComplete event: two 32-bit fields, result first.
struct RequestResult
{
    std::uint32_t result;
    std::uint32_t error;
};

// One event: its number and its information bytes (a host name or address as text, or a
// RequestResult for RequestComplete).
struct StatusEvent
{
    StatusEventCode status;
    std::string information;
};

} // namespace quorvane
