/*
 * Gives a LinkCollector its page once, either handed over by UsePage or through Run, and lists
 * links only when failed stays unset.
 */
#include "reader/LinkCollector.h"

namespace quorvane {

void LinkCollector::UsePage(std::string page)
{
    pageText = std::move(page);
    finalAddress = address;
    contentType = "text/html";
    failed = false;
    fetched = true;
}

void LinkCollector::FetchPage()
{
    if (!fetched) {
        Run();
        fetched = true;
    }
}

void LinkCollector::Parse(LinkList& links, LinkList& images)
{
    FetchPage();
    if (!failed) {
        ExtractLinks(links, images);
    }
}

} // namespace quorvane
