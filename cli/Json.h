#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace quorvane::cli {

// One JSON document on one line, in UTF-8: invalid byte sequences of page texts become U+FFFD.
[[nodiscard]] inline std::string JsonLine(const nlohmann::ordered_json& value)
{
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

} // namespace quorvane::cli
