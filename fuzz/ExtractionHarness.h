#pragma once

#include "reader/LinkCollector.h"
#include "reader/LinkList.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace quorvane::fuzz {

inline void Require(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "extraction fault: %s\n", what);
        std::abort();
    }
}

inline void RequireSoundList(const LinkList& list)
{
    for (std::size_t i = 0; i < list.Size(); ++i) {
        const std::string_view entry = list[i];
        Require(!entry.empty(), "an empty entry");
        Require(entry.find_first_of("\t\n\r") == std::string_view::npos, "a tab or line break in an entry");
        Require(list.IndexOf(entry) == static_cast<std::ptrdiff_t>(i), "a duplicate entry");
    }
}

// Runs the link extraction on one input and aborts when something that must hold for any page
// does not. The input's first line is the page's address, optionally followed by a tab and the
// Content-Type it was served with, and the rest is its text; an input without a line feed is a page
// of http://server/docs/page.html.
inline void CheckExtraction(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t lineEnd = input.find('\n');
    const std::string_view firstLine =
        lineEnd == std::string_view::npos ? "http://server/docs/page.html" : input.substr(0, lineEnd);
    const std::size_t tab = firstLine.find('\t');
    const std::string address(firstLine.substr(0, tab));
    const std::string contentType(tab == std::string_view::npos ? std::string_view() : firstLine.substr(tab + 1));
    const std::string page(lineEnd == std::string_view::npos ? input : input.substr(lineEnd + 1));

    LinkCollector collector;
    collector.SetUrl(address);
    collector.pageText = page;
    collector.contentType = contentType;
    LinkList links;
    LinkList images;
    collector.ExtractLinks(links, images);
    Require(collector.pageText == page, "the page text changed");
    Require(collector.cursor == 0, "the cursor was left away from 0");
    RequireSoundList(links);
    RequireSoundList(images);
    const std::size_t linkCount = links.Size();
    const std::size_t imageCount = images.Size();
    collector.ExtractLinks(links, images);
    Require(links.Size() == linkCount && images.Size() == imageCount, "a second extraction added entries");
}

} // namespace quorvane::fuzz
