#pragma once

#include "reader/PageReader.h"

#include <string>

namespace quorvane {

class LinkList;

// Fetches one page once and lists its links and images. Lives for one check, on its thread.
class LinkCollector : public PageReader
{
public:
    // The address to fetch; set before Parse.
    void SetUrl(std::string pageAddress) { address = std::move(pageAddress); }
    // Takes `page` as the page's markup, as if fetched from the address, which is never fetched.
    void UsePage(std::string page);
    // Fetches the page on the first call only, then, unless that fetch failed, appends the page's
    // links and images that the lists do not hold yet.
    void Parse(LinkList& links, LinkList& images);
    // Fetches the page on the first call only, for a caller that reads it with ExtractLinks.
    void FetchPage();

    bool fetched = false;

protected:
    void NextAddress(std::string& out) override { out = address; }
};

} // namespace quorvane
