#pragma once

#include <memory>
#include <vector>

class IM_MediaItem;

// The play order of an item: segments of the source played back to back. In trim-joined mode
// these are the item's kept sections in list order; otherwise one segment covers the whole
// source. "Joined" time runs over the segments without gaps; "source" time is the file's own.
// Seconds throughout. A value type; any thread.
class LumivarTimeline {
public:
    struct Segment {
        double start = 0.0;  // source seconds
        double end = 0.0;    // source seconds, exclusive
        double offset = 0.0; // joined seconds at `start`
        double length() const { return end - start; }
    };
    struct Position {
        size_t segment = 0;
        double source = 0.0;
    };

    LumivarTimeline() = default;
    // The whole source of `sourceLength` seconds.
    explicit LumivarTimeline(double sourceLength);
    // The sections of `item` (in list order) cut to the source; when the item has none or `joined`
    // is false, the item's stretch of the source (from its begin, for as long as it lasts) or else
    // the whole source.
    static LumivarTimeline of(const IM_MediaItem& item, double sourceLength, bool joined);

    const std::vector<Segment>& segments() const { return m_segments; }
    double length() const; // joined seconds

    // Where joined time `joined` is (clamped to the timeline; the end maps to the last segment's end).
    Position positionOf(double joined) const;
    // The joined time of source time `source`: inside a segment (the first holding it), else the
    // start of the next segment after it, else the end.
    double joinedOf(double source) const;
    // Joined time of a source time known to lie in segment `segment`.
    double joinedOf(size_t segment, double source) const;

private:
    std::vector<Segment> m_segments;
};
