#pragma once

#include <string_view>

namespace quorvane {

class LinkList;
class LinkResolver;

// Appends the href values of `text` to `links` and its src values to `images`, each resolved by
// `resolver`, in page order and without duplicates. Values with other schemes are left out.
void CollectPageValues(std::string_view text,
                       const LinkResolver& resolver,
                       LinkList& links,
                       LinkList& images);

} // namespace quorvane
