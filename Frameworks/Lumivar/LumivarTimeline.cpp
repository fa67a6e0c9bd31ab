/*
 * Maps between the seconds of a source and the gapless play time of the pieces kept from it. of()
 * builds the list once, giving each segment the summed length of those before it as its offset;
 * the lookups then walk that list without changing it. Offsets therefore rise in list order, while
 * source starts may jump back or overlap.
 */
#include "Lumivar/LumivarTimeline.h"

#include "Questrel/IM_MediaItem.h"

#include <algorithm>

LumivarTimeline::LumivarTimeline(double sourceLength)
{
    m_segments.push_back({0.0, std::max(0.0, sourceLength), 0.0});
}

LumivarTimeline LumivarTimeline::of(const IM_MediaItem& item, double sourceLength, bool joined)
{
    LumivarTimeline timeline;
    double offset = 0.0;
    if (joined) {
        for (const auto& section : item.trimSections()) {
            // With a 100 s source, sections 10-20 and 50-120 become {10, 20, 0} and {50, 100, 10},
            // 60 s in all. The end is clamped from `start` upwards, so a reversed section comes
            // out empty.
            const double start = std::clamp(section->start(), 0.0, sourceLength);
            const double end = std::clamp(section->end(), start, sourceLength);
            if (end - start <= 0.0) {
                continue; // an empty or out-of-file section plays nothing
            }
            timeline.m_segments.push_back({start, end, offset});
            offset += end - start;
        }
    }
    if (timeline.m_segments.empty()) {
        // An item that is part of its source (a disc chapter) plays its own stretch.
        if (item.begin() > 0.0 && item.length() > 0.0 && item.begin() < sourceLength) {
            timeline.m_segments.push_back({item.begin(), std::min(item.begin() + item.length(), sourceLength), 0.0});
            return timeline;
        }
        return LumivarTimeline(sourceLength);
    }
    return timeline;
}

double LumivarTimeline::length() const
{
    return m_segments.empty() ? 0.0 : m_segments.back().offset + m_segments.back().length();
}

LumivarTimeline::Position LumivarTimeline::positionOf(double joined) const
{
    if (m_segments.empty()) {
        return {};
    }
    const double t = std::clamp(joined, 0.0, length());
    for (size_t i = 0; i < m_segments.size(); ++i) {
        const Segment& s = m_segments[i];
        // A segment's end is exclusive: with the two segments above, joined 10 is already source
        // 50 in the second one, and 15 is source 55.
        if (t < s.offset + s.length()) {
            return {i, s.start + (t - s.offset)};
        }
    }
    return {m_segments.size() - 1, m_segments.back().end};
}

double LumivarTimeline::joinedOf(double source) const
{
    for (const Segment& s : m_segments) {
        if (source >= s.start && source < s.end) {
            return s.offset + (source - s.start);
        }
    }
    // Not inside any: the nearest later start, in play order.
    double best = length();
    double bestStart = 0.0;
    bool found = false;
    for (const Segment& s : m_segments) {
        if (s.start > source && (!found || s.start < bestStart)) {
            best = s.offset;
            bestStart = s.start;
            found = true;
        }
    }
    return best;
}

// Needed when sections overlap: one source second then has several joined times, and the caller's
// segment picks one.
double LumivarTimeline::joinedOf(size_t segment, double source) const
{
    if (segment >= m_segments.size()) {
        return length();
    }
    const Segment& s = m_segments[segment];
    return s.offset + std::clamp(source - s.start, 0.0, s.length());
}
