#include "reader/RobotsPattern.h"

namespace quorvane {

RobotsPattern::RobotsPattern(std::string_view pattern)
    : m_length(pattern.size())
{
    if (!pattern.empty() && pattern.back() == '$') {
        m_anchored = true;
        pattern.remove_suffix(1);
    }
    m_literals.reserve(pattern.size());
    m_borders.reserve(pattern.size());
    std::size_t segmentStart = 0;
    for (std::size_t i = 0; i <= pattern.size(); ++i) {
        if (i == pattern.size() || pattern[i] == '*') {
            m_segmentEnds.push_back(static_cast<std::uint32_t>(m_literals.size()));
            segmentStart = m_literals.size();
            continue;
        }
        // The border table of the run so far, as a string search precomputes it.
        const std::size_t at = m_literals.size() - segmentStart;
        m_literals += pattern[i];
        std::uint32_t border = 0;
        if (at > 0) {
            border = m_borders[segmentStart + at - 1];
            while (border > 0 && m_literals[segmentStart + border] != pattern[i]) {
                border = m_borders[segmentStart + border - 1];
            }
            if (m_literals[segmentStart + border] == pattern[i]) {
                ++border;
            }
        }
        m_borders.push_back(border);
    }
}

std::string_view RobotsPattern::Segment(std::size_t segment) const
{
    const std::size_t start = segment == 0 ? 0 : m_segmentEnds[segment - 1];
    return std::string_view(m_literals).substr(start, m_segmentEnds[segment] - start);
}

std::size_t RobotsPattern::FindSegment(std::size_t segment, std::string_view path, std::size_t from) const
{
    const std::string_view literal = Segment(segment);
    if (literal.empty()) {
        return from;
    }
    const std::uint32_t* const borders = m_borders.data() + (m_segmentEnds[segment] - literal.size());
    std::size_t matched = 0;
    for (std::size_t s = from; s < path.size(); ++s) {
        if (matched == 0 && path[s] != literal[0]) {
            // Nothing matched yet: skip to where the run could begin, as fast as memchr goes.
            s = path.find(literal[0], s + 1);
            if (s == std::string_view::npos) {
                return s;
            }
        }
        while (matched > 0 && literal[matched] != path[s]) {
            matched = borders[matched - 1];
        }
        if (literal[matched] == path[s]) {
            ++matched;
        }
        if (matched == literal.size()) {
            return s + 1;
        }
    }
    return std::string_view::npos;
}

bool RobotsPattern::MatchesStartOf(std::string_view path) const
{
    // The first run is held to the start of the path; a star before each later run lets it begin
    // anywhere after the one before. Taking each run where it first occurs leaves the most path to
    // the runs after it, so a greedy search finds a match whenever there is one.
    const std::string_view first = Segment(0);
    const std::size_t last = m_segmentEnds.size() - 1;
    if (last == 0) {
        return m_anchored ? path == first : path.starts_with(first);
    }
    if (!path.starts_with(first)) {
        return false;
    }
    std::size_t position = first.size();
    for (std::size_t segment = 1; segment < last; ++segment) {
        position = FindSegment(segment, path, position);
        if (position == std::string_view::npos) {
            return false;
        }
    }
    if (!m_anchored) {
        return FindSegment(last, path, position) != std::string_view::npos;
    }
    // Anchored, the last run must end the path, and may start anywhere the star before it reaches.
    const std::string_view tail = Segment(last);
    return path.size() - position >= tail.size() && path.ends_with(tail);
}

} // namespace quorvane
