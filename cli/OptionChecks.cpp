#include "cli/OptionChecks.h"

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

} // namespace quorvane::cli
