#pragma once

#include "check/AddressFilter.h"
#include "http/ProbeEngine.h"
#include "net/RequestOptions.h"
#include "reader/PageValues.h"

#include <cstddef>
#include <optional>
#include <stop_token>
#include <string>

namespace quorvane {

class ResultsSink;

// How a check runs.
struct CheckOptions
{
    // Probes in flight at once; 1 probes one address at a time in row order.
    int jobs = 1;
    // How the page and every address are requested.
    RequestOptions request;
    // How probes judge, repeat and pace themselves (jobs, request and stop come from the check).
    ProbePolicy probing;
    // The address rows to request; the others are marked Excluded.
    AddressFilter filter;
    // The most distinct addresses listed from the page; a notice row ends a list cut there.
    std::size_t maxAddresses = kMaxListedAddresses;
    // A local site's check: file: addresses, the page's included, are read and judged on disk.
    bool readsLocalFiles = false;
    // The file: address of the local site's folder, ending in "/": links that begin with "/" lead
    // there, and no file: address outside it is looked at. Empty: links that begin with "/" lead to
    // the top of the disk, and the folder that file: addresses stay in is the page's own (a recheck,
    // having no page, then looks at none).
    std::string localRoot;
    // The page's markup when the caller has it already (read from standard input); the typed
    // address is then only where its links resolve against, and nothing fetches it.
    std::optional<std::string> givenPage;
    // An address row whose #fragment points nowhere in its HTML page is broken; each page looked
    // into is read once, whatever the number of fragments.
    bool checkFragments = false;
};

// What a finished check tells its caller besides the rows.
struct CheckOutcome
{
    // The address that was fetched, as normalised from what the user typed.
    std::string address;
    bool fetched = false;
    bool stopped = false;
    std::size_t probedCount = 0;
    std::size_t brokenCount = 0;
    std::size_t blockedCount = 0;
    // Address rows that a filter kept from being requested.
    std::size_t excludedCount = 0;
};

// Runs one check of a typed address on the calling thread: fetches and scans the page, writes
// the results list through the sink, marks the address rows that the filter keeps out, then probes
// every other address row and marks each.
// Returns when done or soon after `stop` is requested; after it returns it never touches the sink.
CheckOutcome RunCheck(const std::string& typedAddress,
                      ResultsSink& sink,
                      const CheckOptions& options,
                      std::stop_token stop);

} // namespace quorvane
