#include "reader/FragmentTargets.h"

#include "reader/MarkupReader.h"
#include "reader/PageDecoder.h"
#include "reader/PageMarkup.h"
#include "reader/TextScan.h"

#include <cstddef>
#include <optional>
#include <utility>

namespace quorvane {

namespace {

class TargetCollector final : public StartTagHandler
{
public:
    void OnStartTag(std::string_view name, const TagAttributes& attributes) override
    {
        Add(attributes.Find("id"));
        // Only a elements are found by name; a form's or an input's name is no place in the page.
        if (name == "a") {
            Add(attributes.Find("name"));
        }
    }

    FragmentTargets Take() { return std::move(m_targets); }

private:
    void Add(std::optional<std::string_view> written)
    {
        // An empty fragment means the top of the page, never an empty id.
        if (!written || written->empty()) {
            return;
        }
        std::string value(*written);
        DecodeCharacterReferences(value);
        m_targets.insert(std::move(value));
    }

    FragmentTargets m_targets;
};

int HexValue(char digit)
{
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'a' && digit <= 'f') {
        return digit - 'a' + 10;
    }
    if (digit >= 'A' && digit <= 'F') {
        return digit - 'A' + 10;
    }
    return -1;
}

} // namespace

FragmentTargets CollectFragmentTargets(std::string_view page, std::string_view contentType)
{
    TargetCollector collector;
    ReadPageMarkup(page, contentType, collector);
    return collector.Take();
}

std::string DecodeFragment(std::string_view fragment)
{
    std::string bytes;
    bytes.reserve(fragment.size());
    for (std::size_t at = 0; at < fragment.size(); ++at) {
        // A '%' without two hex digits after it stands for itself.
        if (fragment[at] == '%' && at + 2 < fragment.size() && HexValue(fragment[at + 1]) >= 0 &&
            HexValue(fragment[at + 2]) >= 0) {
            bytes += static_cast<char>(HexValue(fragment[at + 1]) * 16 + HexValue(fragment[at + 2]));
            at += 2;
        } else {
            bytes += fragment[at];
        }
    }
    std::string text;
    PageDecoder decoder(PageEncoding{});
    decoder.Decode(bytes, text);
    decoder.Finish(text);
    return text;
}

} // namespace quorvane
