#pragma once

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <string_view>

namespace quorvane::cli {

// One JSON document on one line, in UTF-8: invalid byte sequences of page texts become U+FFFD.
// Control characters come out as \u escapes, as JSON requires; format controls (U+202E and the
// like) are kept as they are, since JSON is data for a program, which should get the address
// the page holds, and whatever shows it to a person escapes it there.
[[nodiscard]] inline std::string JsonLine(const nlohmann::ordered_json& value)
{
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Writes a JSON array of `items` one item at a time, as JsonLine writes each, so that a list of
// millions is never built whole in memory; the bytes are those of the array dumped at once.
template <class Items, class ToJson> void WriteJsonArray(std::ostream& out, const Items& items, ToJson toJson)
{
    out << '[';
    bool first = true;
    for (const auto& item : items) {
        if (!first) {
            out << ',';
        }
        first = false;
        out << JsonLine(toJson(item));
    }
    out << ']';
}

// A JSON string of `text`, as JsonLine writes it.
[[nodiscard]] inline nlohmann::ordered_json JsonText(std::string_view text)
{
    return nlohmann::ordered_json(std::string(text));
}

} // namespace quorvane::cli
