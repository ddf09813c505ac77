#pragma once

#include "http/ProbeEngine.h"
#include "reader/FragmentTargets.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace quorvane {

// The fragment of `address`, as written and without '#'; nothing when it has none.
[[nodiscard]] std::optional<std::string_view> FragmentOf(std::string_view address);

// Whether `fragment` (as written) needs its page to be looked at: all but an empty one and "top"
// in any ASCII case, which point at the top of every page.
[[nodiscard]] bool FragmentNeedsPage(std::string_view fragment);

// Why `fragment` (as written in an address, without '#') points nowhere in a page with `targets`
// ("no element with id \"intro\""); empty when a browser would find its place. `pageError` says
// why the page was read only in part; a fragment that part lacks is then not called missing.
[[nodiscard]] std::string
FragmentProblem(std::string_view fragment, const FragmentTargets& targets, std::string_view pageError = {});

// Checks the fragments of a check's address rows against the pages their documents answered with,
// keeping of each page only its targets. Documents are told apart by their probe's index.
class FragmentCheck
{
public:
    // Notes that `address` is a row of `document`, whose page is then wanted when the row's
    // fragment needs it.
    void AddRow(std::size_t document, std::string_view address);
    [[nodiscard]] bool WantsPage(std::size_t document) const { return m_wanted.contains(document); }

    // What a kept page offers fragments: its targets, and why it was read only in part.
    struct PageTargets
    {
        FragmentTargets targets;
        std::string error;
    };
    // Reads the targets of the page that `probe` kept, and drops the page itself. Costs in
    // proportion to the page, so it runs off the probe engine's thread; needs no FragmentCheck.
    [[nodiscard]] static PageTargets ReadPage(ProbeResult& probe);
    // Keeps the targets of the page of `document`.
    void Keep(std::size_t document, PageTargets page) { m_pages[document] = std::move(page); }

    // The verdict of the row `address` of `document`, whose probe gave `probe`: nothing when it
    // stands, a broken one when the row's fragment points nowhere in the document's page. A
    // document that is not alive or not HTML keeps its own verdict.
    [[nodiscard]] std::optional<ProbeResult>
    Judge(std::size_t document, std::string_view address, const ProbeResult& probe) const;

    // Drops the targets of `document` once no row needs them.
    void Forget(std::size_t document) { m_pages.erase(document); }

private:
    std::unordered_set<std::size_t> m_wanted;
    std::unordered_map<std::size_t, PageTargets> m_pages;
};

} // namespace quorvane
