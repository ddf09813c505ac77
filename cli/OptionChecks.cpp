#include "cli/OptionChecks.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace quorvane::cli {

CLI::Validator PositiveSeconds()
{
    return CLI::Validator(
        [](const std::string& text) {
            // strtod reads "nan" and "inf" too, which is why the range is checked by hand.
            const char* begin = text.c_str();
            char* end = nullptr;
            const double value = std::strtod(begin, &end);
            const bool whole = end != begin && *end == '\0';
            if (whole && std::isfinite(value) && value > 0) {
                return std::string();
            }
            return std::string("must be a positive number of seconds, not '") + text + "'";
        },
        "POSITIVE");
}

CLI::Validator WholeNumber(int least, int most)
{
    const std::string range = std::to_string(least) + " to " + std::to_string(most);
    return CLI::Validator(
        [least, most, range](const std::string& text) {
            int value = 0;
            const char* end = text.data() + text.size();
            const auto [stop, error] = std::from_chars(text.data(), end, value);
            if (error == std::errc() && stop == end && value >= least && value <= most) {
                return std::string();
            }
            return "must be a whole number from " + range + ", not '" + text + "'";
        },
        // The same type text as CLI::Range, so that the help reads as before.
        "INT in [" + std::to_string(least) + " - " + std::to_string(most) + "]");
}

} // namespace quorvane::cli
