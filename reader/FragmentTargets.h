#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

namespace quorvane {

// What the fragment of an address can point at in an HTML page: the id of each element and the
// name of each a element, with character references decoded, as UTF-8. A browser compares them
// exactly, case and all, with the decoded fragment (see DecodeFragment).
using FragmentTargets = std::unordered_set<std::string>;

// The fragment targets of `page`, served with the Content-Type value `contentType` (empty when
// unknown), read as a browser reads its markup: none in comments, scripts or other text. A page
// read only in part gives the targets of that part.
[[nodiscard]] FragmentTargets CollectFragmentTargets(std::string_view page, std::string_view contentType);

// What a browser looks for when an address has the fragment `fragment` (as written, without '#'):
// its percent-escapes decoded, and the bytes read as UTF-8, each sequence that is no character
// becoming U+FFFD.
[[nodiscard]] std::string DecodeFragment(std::string_view fragment);

} // namespace quorvane
