#pragma once

#include <cstddef>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

namespace quorvane {

class LinkList;

// Appends the links and images of `page` to `links` and `images`, each absolute, once, in page
// order, as a browser reads the page's markup: the value of every href attribute (but those of
// link elements that only name a server to connect to early) is a link; every src value and every
// URL of a srcset is an image. The page's bytes are decoded by the charset of `contentType` (its
// Content-Type, empty when unknown), its byte-order mark or its meta charset, else as UTF-8.
// Values resolve against the first <base href>, else `pageAddress`; only http and https
// addresses are listed, and file: addresses on a page of a local site, where values that begin
// with "/" lead into `siteFolder` when it is given (see LinkResolver). A stop request ends the work
// within a fraction of a second and leaves the lists partial. At most `maxAddresses` distinct
// addresses are listed, links and images together; false when the page has more.
// The most distinct addresses one page lists, unless told otherwise: one answer of one server
// must not be able to take all the memory there is.
inline constexpr std::size_t kMaxListedAddresses = 1'000'000;

// Hears of each address as it is listed, so that it can be requested while the page is still read:
// `image` tells which list it went to. Called on one thread at a time, not always the caller's.
// Rarely, a page's <base> comes after values; it is then read again, and what was heard before
// may not be on the lists in the end.
using ListedAddressHandler = std::function<void(std::string_view address, bool image)>;

bool CollectPageValues(std::string_view page,
                       std::string_view contentType,
                       const std::string& pageAddress,
                       LinkList& links,
                       LinkList& images,
                       const std::string& siteFolder = {},
                       const std::stop_token& stop = {},
                       std::size_t maxAddresses = kMaxListedAddresses,
                       const ListedAddressHandler& onListed = {});

} // namespace quorvane
