#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

// One Allow or Disallow path pattern of a robots.txt file, compiled once: "*" stands for any run of
// bytes, and a "$" at its end anchors it at the end of the path. Matching takes time linear in the
// path and the pattern, whatever stars the pattern holds.
class RobotsPattern
{
public:
    explicit RobotsPattern(std::string_view pattern);

    // Whether the pattern matches the beginning of `path` (all of it when anchored).
    [[nodiscard]] bool MatchesStartOf(std::string_view path) const;
    // The length of the pattern as written, which ranks rules that match.
    [[nodiscard]] std::size_t Length() const { return m_length; }

private:
    // Where `segment` (the literal run numbered `segment`) first occurs in `path` at or after
    // `from`: the position just past it, or npos.
    [[nodiscard]] std::size_t FindSegment(std::size_t segment, std::string_view path, std::size_t from) const;
    [[nodiscard]] std::string_view Segment(std::size_t segment) const;

    // The literal runs between the stars, one after another, and where each ends.
    std::string m_literals;
    std::vector<std::uint32_t> m_segmentEnds;
    // For each byte of a run, the length of the longest proper border of the run up to it, so that
    // a search never steps back in the path.
    std::vector<std::uint32_t> m_borders;
    std::size_t m_length = 0;
    bool m_anchored = false;
};

} // namespace quorvane
