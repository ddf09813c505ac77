#include "reader/NormaliseAddress.h"

#include "net/AsciiCase.h"
#include "net/Trim.h"

namespace quorvane {

std::string NormaliseAddress(std::string_view typed)
{
    typed = TrimBlanks(typed);
    for (const std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
        if (StartsWithNoCase(typed, scheme)) {
            return std::string(scheme) + std::string(typed.substr(scheme.size()));
        }
    }
    return "http://" + std::string(typed);
}

} // namespace quorvane
