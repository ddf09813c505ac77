#pragma once

#include <stop_token>
#include <string_view>

namespace quorvane {

class StartTagHandler;

// Reads the markup of `page` and hands `handler` each start tag a browser would find. The bytes are
// decoded as a browser decodes them: by the page's byte-order mark, else the charset of
// `contentType` (its Content-Type, empty when unknown), else its meta charset, else as UTF-8.
// A stop request ends the reading after the piece being read.
void ReadPageMarkup(std::string_view page,
                    std::string_view contentType,
                    StartTagHandler& handler,
                    const std::stop_token& stop = {});

} // namespace quorvane
