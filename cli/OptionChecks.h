#pragma once

#include <CLI/CLI.hpp>

namespace quorvane::cli {

// Accepts a finite number of seconds above zero, and refuses anything else (negative, zero, NaN,
// infinite, not a number) with one message a person can read.
[[nodiscard]] CLI::Validator PositiveSeconds();

// Accepts a whole number from `least` to `most`, and refuses anything else (a fraction, a number out
// of range, not a number) in the same words, on the command line and in a configuration file.
[[nodiscard]] CLI::Validator WholeNumber(int least, int most);

} // namespace quorvane::cli
