#pragma once

#include "cli/CollectingSink.h"

#include <nlohmann/json.hpp>

namespace quorvane::cli {

// One row of a results list as the JSON report writes it.
[[nodiscard]] nlohmann::ordered_json JsonRow(const CollectingSink::Row& row);

} // namespace quorvane::cli
