#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace re2 {
class RE2;
}

namespace quorvane {

// Which addresses a check requests: those that some include pattern matches (every address, when
// there is none) and no exclude pattern matches. Patterns are RE2 regular expressions, found
// anywhere in the absolute address. Copies share the compiled patterns, which never change.
class AddressFilter
{
public:
    // Adds a pattern; false, with ErrorText naming the pattern and what is wrong with it, when it
    // is no regular expression. A refused pattern leaves the filter as it was.
    [[nodiscard]] bool Include(const std::string& pattern);
    [[nodiscard]] bool Exclude(const std::string& pattern);

    // True when the address is to be requested.
    [[nodiscard]] bool Admits(std::string_view address) const;
    // True when every address is requested.
    [[nodiscard]] bool IsEmpty() const { return m_include.empty() && m_exclude.empty(); }
    [[nodiscard]] const std::string& ErrorText() const { return m_errorText; }

private:
    using Patterns = std::vector<std::shared_ptr<const re2::RE2>>;
    [[nodiscard]] bool Add(Patterns& patterns, const std::string& pattern);

    Patterns m_include;
    Patterns m_exclude;
    std::string m_errorText;
};

// The probes' test of a redirect's target: every hop when the filter is empty, which spares the
// probes a call for each.
[[nodiscard]] std::function<bool(const std::string&)> AdmitsHop(const AddressFilter& filter);

} // namespace quorvane
