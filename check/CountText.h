#pragma once

#include <cstddef>
#include <string>

namespace quorvane {

// A count with a comma between thousands: "1,100".
[[nodiscard]] inline std::string WithThousands(std::size_t count)
{
    std::string digits = std::to_string(count);
    for (std::size_t at = digits.size(); at > 3; at -= 3) {
        digits.insert(at - 3, 1, ',');
    }
    return digits;
}

// The notice that ends the list of a page with more addresses than a check takes.
[[nodiscard]] inline std::string MoreAddressesNotice(std::size_t limit)
{
    return "The page has more than " + WithThousands(limit) + " addresses; only the first " +
           WithThousands(limit) + " are listed.";
}

} // namespace quorvane
