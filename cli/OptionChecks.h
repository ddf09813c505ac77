#pragma once

#include <CLI/CLI.hpp>

namespace quorvane::cli {

// Accepts a finite number of seconds above zero, and refuses anything else (negative, zero, NaN,
// infinite, not a number) with one message a person can read.
[[nodiscard]] CLI::Validator PositiveSeconds();

} // namespace quorvane::cli
