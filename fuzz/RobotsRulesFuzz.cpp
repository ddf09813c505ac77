#include "reader/RobotsRules.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Arbitrary bytes as a path to ask about (the first line) and a robots.txt file (the rest).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t lineEnd = input.find('\n');
    const std::string_view path = input.substr(0, lineEnd);
    const std::string_view robots =
        lineEnd == std::string_view::npos ? std::string_view() : input.substr(lineEnd + 1);
    const quorvane::RobotsRules rules(robots, "Quorvane");
    const bool allowed = rules.Allows("http://h/" + std::string(path));
    if (rules.IsEmpty() && !allowed) {
        __builtin_trap(); // no rule can disallow nothing
    }
    return 0;
}
