#pragma once

#include "reader/PageDecoder.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane {

// The encoding of a page, and the length of the byte-order mark that it starts with (0 when none).
struct SniffedEncoding
{
    PageEncoding encoding;
    std::size_t byteOrderMark = 0;
};

// How a browser decodes `page`, served with the Content-Type value `contentType` (empty when
// unknown): by the byte-order mark it starts with, else by the charset of `contentType`, else by
// the first meta element before the page's body that declares a charset, else as UTF-8.
[[nodiscard]] SniffedEncoding SniffEncoding(std::string_view page, std::string_view contentType);

} // namespace quorvane
