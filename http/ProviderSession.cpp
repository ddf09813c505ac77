/*
 * Turns the session's progress events into one readable status line. The constructor routes every
 * StatusEvent from the Session into the virtual OnStatusCallback, which picks a message for each
 * event code and passes it to SetStatus. SetStatus formats the line in the manner of printf, trims
 * it to kMaxStatusLine bytes, stores it in statusText and shows it in statusWindow when one is
 * set.
 */
#include "http/ProviderSession.h"

#include "http/StatusObserver.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace quorvane {

ProviderSession::ProviderSession(const std::string& agent, StatusObserver* window)
{
    // An empty agent leaves the Session's own default in place.
    if (!agent.empty()) {
        m_internet.Options().agent = agent;
    }
    // The callback goes through the virtual OnStatusCallback, so a derived class sees every event;
    // the context argument is always 1 here.
    m_internet.SetStatusCallback([this](const StatusEvent& event) {
        OnStatusCallback(1,
                         static_cast<std::uint32_t>(event.status),
                         event.information.data(),
                         static_cast<std::uint32_t>(event.information.size()));
    });
    statusWindow = window;
}

void ProviderSession::OnStatusCallback(std::uintptr_t /*context*/,
                                       std::uint32_t status,
                                       const void* information,
                                       std::uint32_t informationLength)
{
    // A null information pointer gives an empty text, whatever length is passed.
    const std::string text(static_cast<const char*>(information),
                           information != nullptr ? informationLength : 0);
    switch (static_cast<StatusEventCode>(status)) {
    case StatusEventCode::ResolvingName:
        SetStatus("Resolving name for %s", text.c_str());
        break;
    case StatusEventCode::NameResolved:
        SetStatus("Resolved name for %s", text.c_str());
        break;
    case StatusEventCode::ConnectingToServer:
        SetStatus("Connecting to socket address ");
        break;
    case StatusEventCode::ConnectedToServer:
        SetStatus("Connected to socket address");
        break;
    case StatusEventCode::SendingRequest:
        SetStatus("Sending request...");
        break;
    case StatusEventCode::RequestSent:
        SetStatus("Request sent");
        break;
    // These two events leave the current line as it was.
    case StatusEventCode::ReceivingResponse:
    case StatusEventCode::HandleClosing:
        break;
    case StatusEventCode::ResponseReceived:
        SetStatus("Response received");
        break;
    case StatusEventCode::ClosingConnection:
        SetStatus("Closing the connection to the server");
        break;
    case StatusEventCode::ConnectionClosed:
        SetStatus("Connection to the server closed");
        break;
    case StatusEventCode::HandleCreated:
        // Formatting an empty string measures 0 bytes, so this clears the stored line.
        SetStatus("%s", "");
        break;
    case StatusEventCode::RequestComplete:
        // The payload is copied out only when its size matches RequestResult exactly; memcpy
        // avoids reading the struct through a pointer that may not be aligned for it. Both fields
        // show as eight hex digits, such as 0000000C.
        if (information != nullptr && informationLength == sizeof(RequestResult)) {
            RequestResult result{};
            std::memcpy(&result, information, sizeof result);
            SetStatus("Request complete, dwResult = %8.8X, dwError = %8.8X", result.result, result.error);
        } else {
            SetStatus("Request complete");
        }
        break;
    default:
        // Codes not listed above show their number instead.
        SetStatus("Unknown status: %d", static_cast<int>(status));
        break;
    }
}

void ProviderSession::SetStatus(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    std::va_list measure;
    // A va_list that vsnprintf has walked cannot be walked again, so the length is measured on a
    // copy.
    va_copy(measure, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string line;
    if (length > 0) {
        // One byte more for the terminating NUL that vsnprintf writes; pop_back removes it again.
        // A length of 0, or a negative one from an encoding error, leaves the line empty.
        line.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(line.data(), line.size(), format, arguments);
        line.pop_back();
    }
    va_end(arguments);
    if (line.size() > kMaxStatusLine) {
        // Cut on a character boundary so the line stays valid UTF-8 when it was.
        std::size_t cut = kMaxStatusLine;
        // Steps back over continuation bytes (10xxxxxx) to a lead byte. If a three-byte character
        // starts at byte 510, line[511] is a continuation byte, cut becomes 510 and the partial
        // character is dropped.
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        line.resize(cut);
    }
    statusText = std::move(line);
    if (statusWindow != nullptr) {
        statusWindow->ShowStatus(statusText);
    }
}

} // namespace quorvane
