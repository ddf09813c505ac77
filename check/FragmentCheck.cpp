#include "check/FragmentCheck.h"

#include "net/AsciiCase.h"

#include <cstddef>
#include <utility>

namespace quorvane {

namespace {

// Whether UTF-8 text holds a control character (C0, DEL or C1, which a terminal may obey) or
// U+FFFD, which stands for bytes that were no UTF-8.
bool HasControlOrReplacement(std::string_view text)
{
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        const auto next = at + 1 < text.size() ? static_cast<unsigned char>(text[at + 1]) : 0;
        if (byte < 0x20 || byte == 0x7f || (byte == 0xC2 && next >= 0x80 && next <= 0x9F)) {
            return true;
        }
    }
    return text.find("\xEF\xBF\xBD") != std::string_view::npos;
}

// How a reason names a fragment: decoded when that is plain text, else as the address writes it,
// so that a hostile control character or undecodable byte never reaches a report.
std::string_view Shown(std::string_view written, const std::string& decoded)
{
    return HasControlOrReplacement(decoded) ? written : std::string_view(decoded);
}

} // namespace

std::optional<std::string_view> FragmentOf(std::string_view address)
{
    const std::size_t mark = address.find('#');
    if (mark == std::string_view::npos) {
        return std::nullopt;
    }
    return address.substr(mark + 1);
}

bool FragmentNeedsPage(std::string_view fragment)
{
    if (fragment.empty()) {
        return false;
    }
    // "%74op" is "top" too, once decoded as a browser decodes it.
    return !EqualsNoCase(DecodeFragment(fragment), "top");
}

std::string
FragmentProblem(std::string_view fragment, const FragmentTargets& targets, std::string_view pageError)
{
    if (!FragmentNeedsPage(fragment)) {
        return {};
    }
    const std::string decoded = DecodeFragment(fragment);
    if (targets.contains(decoded)) {
        return {};
    }
    std::string name = "\"";
    name += Shown(fragment, decoded);
    name += '"';
    if (!pageError.empty()) {
        return "the page could not be read whole to look for " + name + ": " + std::string(pageError);
    }
    return "no element with id " + name;
}

void FragmentCheck::AddRow(std::size_t document, std::string_view address)
{
    if (const auto fragment = FragmentOf(address); fragment && FragmentNeedsPage(*fragment)) {
        m_wanted.insert(document);
    }
}

FragmentCheck::PageTargets FragmentCheck::ReadPage(ProbeResult& probe)
{
    PageTargets page{CollectFragmentTargets(probe.page, probe.contentType), probe.pageError};
    std::string().swap(probe.page);
    return page;
}

std::optional<ProbeResult>
FragmentCheck::Judge(std::size_t document, std::string_view address, const ProbeResult& probe) const
{
    const auto fragment = FragmentOf(address);
    const auto page = m_pages.find(document);
    if (!fragment || page == m_pages.end() || probe.verdict != Verdict::Alive) {
        return std::nullopt;
    }
    std::string problem = FragmentProblem(*fragment, page->second.targets, page->second.error);
    if (problem.empty()) {
        return std::nullopt;
    }
    ProbeResult broken = probe;
    broken.verdict = Verdict::Broken;
    broken.alive = false;
    // A local file's own why only says that it exists.
    broken.why = broken.why.empty() || broken.status == 0 ? std::move(problem) : broken.why + "; " + problem;
    return broken;
}

} // namespace quorvane
