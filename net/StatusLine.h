#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace quorvane {

// The number that the three decimal digits at `position` of `text` spell; nothing when fewer than
// three digits stand there.
[[nodiscard]] constexpr std::optional<unsigned> ThreeDigitsAt(std::string_view text, std::size_t position)
{
    if (position > text.size() || text.size() - position < 3) {
        return std::nullopt;
    }
    unsigned value = 0;
    for (const char byte : text.substr(position, 3)) {
        if (byte < '0' || byte > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<unsigned>(byte - '0');
    }
    return value;
}

// The status code of a status line such as "HTTP/1.1 404 Not Found": the three digits right after
// its first space; 0 when they are not there.
[[nodiscard]] constexpr unsigned ParseStatusCode(std::string_view statusLine)
{
    const std::size_t blank = statusLine.find(' ');
    return blank == std::string_view::npos ? 0 : ThreeDigitsAt(statusLine, blank + 1).value_or(0);
}

// What follows the code on a status line ("Not Found"), without the line's end; empty when there is
// none, as in HTTP/2.
[[nodiscard]] constexpr std::string_view ParseReasonPhrase(std::string_view statusLine)
{
    const std::size_t blank = statusLine.find(' ');
    if (blank == std::string_view::npos || statusLine.size() < blank + 5) {
        return {};
    }
    std::string_view reason = statusLine.substr(blank + 5);
    while (!reason.empty() && (reason.back() == '\r' || reason.back() == '\n')) {
        reason.remove_suffix(1);
    }
    return reason;
}

// The first three decimal digits in a row anywhere in `line`, for a reader that accepts a status
// line of any shape; 0 when there are none.
[[nodiscard]] constexpr unsigned FindStatusCode(std::string_view line)
{
    for (std::size_t position = 0; position + 3 <= line.size(); ++position) {
        if (const std::optional<unsigned> code = ThreeDigitsAt(line, position)) {
            return *code;
        }
    }
    return 0;
}

} // namespace quorvane
