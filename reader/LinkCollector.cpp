#include "reader/LinkCollector.h"

namespace quorvane {

void LinkCollector::Parse(LinkList& links, LinkList& images)
{
    if (!fetched) {
        Run();
        fetched = true;
    }
    if (!failed) {
        ExtractLinks(links, images);
    }
}

} // namespace quorvane
