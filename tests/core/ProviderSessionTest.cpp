/*
 * Exercises how ProviderSession turns status callbacks and formatted lines into its statusText. It
 * also checks that SetStatus passes each line to a StatusObserver when one is given. Sessions
 * built with a null observer still keep the line in statusText.
 */
#include "http/ProviderSession.h"

#include "http/StatusObserver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace quorvane {
namespace {

struct EventCase
{
    std::uint32_t status;
    std::string information;
    const char* expected; // nullptr: the line stays as it was
};

// Only some events use the information. Resolving and resolved append it literally, so a % in it
// is never formatted, while connecting drops it and keeps the trailing space. Events 40 and 70
// leave the line alone, 60 empties it, and a code with no case is reported by number.
const EventCase kEventCases[] = {
    {10, "server%s", "Resolving name for server%s"},
    {11, "127.0.0.1", "Resolved name for 127.0.0.1"},
    {20, "127.0.0.1", "Connecting to socket address "},
    {21, "", "Connected to socket address"},
    {30, "", "Sending request..."},
    {31, "", "Request sent"},
    {40, "", nullptr},
    {41, "", "Response received"},
    {50, "", "Closing the connection to the server"},
    {51, "", "Connection to the server closed"},
    {60, "", ""},
    {70, "", nullptr},
    {100, "abcd", "Request complete"},
    {110, "", "Unknown status: 110"},
};

TEST(ProviderSession, StatusEventsBecomeTheirLines)
{
    for (const auto& c : kEventCases) {
        SCOPED_TRACE(c.status);
        ProviderSession session("", nullptr);
        session.statusText = "before";
        session.OnStatusCallback(
            1, c.status, c.information.data(), static_cast<std::uint32_t>(c.information.size()));
        EXPECT_EQ(session.statusText, c.expected != nullptr ? c.expected : "before");
    }
}

TEST(ProviderSession, RequestCompleteShowsBothFieldsInHex)
{
    ProviderSession session("", nullptr);
    const std::uint32_t fields[2] = {1, 0x2ee2};
    // Eight bytes of information, two 32-bit fields, make the complete event append both as eight
    // hex digits each. With four bytes, as in the table, the line stays plain.
    session.OnStatusCallback(1, 100, fields, sizeof fields);
    EXPECT_EQ(session.statusText, "Request complete, dwResult = 00000001, dwError = 00002EE2");
}

struct RecordingWindow : StatusObserver
{
    std::string shown;
    int calls = 0;
    void ShowStatus(const std::string& line) override
    {
        shown = line;
        ++calls;
    }
};

TEST(ProviderSession, SetStatusShowsTheLineInTheWindow)
{
    RecordingWindow window;
    ProviderSession session("", &window);
    session.SetStatus("Read %d bytes", 12);
    EXPECT_EQ(window.shown, "Read 12 bytes");
    EXPECT_EQ(session.statusText, "Read 12 bytes");
}

TEST(ProviderSession, LongLinesAreCutTo511BytesOnACharacterBoundary)
{
    ProviderSession session("", nullptr);
    session.SetStatus("%s", std::string(600, 'a').c_str());
    EXPECT_EQ(session.statusText, std::string(511, 'a'));

    // 510 ASCII bytes, then a two-byte character that would straddle the limit.
    session.SetStatus("%s\xC3\xA9tail", std::string(510, 'b').c_str());
    EXPECT_EQ(session.statusText, std::string(510, 'b'));
}

} // namespace
} // namespace quorvane
