/*
 * Compiles include and exclude patterns with RE2 and tests addresses against them; Include and
 * Exclude both go through Add, and AdmitsHop wraps a copy of the filter as the test for redirect
 * targets.
 */
#include "check/AddressFilter.h"

#include <algorithm>
#include <re2/re2.h>

namespace quorvane {

bool AddressFilter::Include(const std::string& pattern)
{
    return Add(m_include, pattern);
}

bool AddressFilter::Exclude(const std::string& pattern)
{
    return Add(m_exclude, pattern);
}

bool AddressFilter::Add(Patterns& patterns, const std::string& pattern)
{
    // Quiet: a refused pattern is reported through ErrorText, never logged to stderr by RE2.
    auto compiled = std::make_shared<const re2::RE2>(pattern, re2::RE2::Quiet);
    // Each refusal overwrites the error text, so it names only the latest refused pattern.
    if (!compiled->ok()) {
        m_errorText = "bad pattern \"" + pattern + "\": " + compiled->error();
        return false;
    }
    patterns.push_back(std::move(compiled));
    return true;
}

bool AddressFilter::Admits(std::string_view address) const
{
    const auto matches = [address](const std::shared_ptr<const re2::RE2>& pattern) {
        // PartialMatch finds the pattern anywhere in the address; anchors in the pattern are
        // needed to match the whole.
        return re2::RE2::PartialMatch(re2::StringPiece(address.data(), address.size()), *pattern);
    };
    return (m_include.empty() || std::any_of(m_include.begin(), m_include.end(), matches)) &&
           std::none_of(m_exclude.begin(), m_exclude.end(), matches);
}

std::function<bool(const std::string&)> AdmitsHop(const AddressFilter& filter)
{
    if (filter.IsEmpty()) {
        return {};
    }
    // The copy shares the compiled patterns, so the function outlives the filter passed in.
    return [filter](const std::string& address) { return filter.Admits(address); };
}

} // namespace quorvane
