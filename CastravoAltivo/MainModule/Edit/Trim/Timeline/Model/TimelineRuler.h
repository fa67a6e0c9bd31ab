#pragma once

#include <cstdint>

// Timeline milliseconds to pixels and back at one zoom: 0 is the most detailed, 780 the least.
// Six bands, each with its own time unit per labelled mark, so that one unit always takes 30 to
// 150 (or 180) pixels; neighbouring bands meet at the same pixels per millisecond. The zoom is
// not checked: above 780 both units are 0, and the callers keep the zoom within 0 to 780.
class TimelineRuler {
public:
    static constexpr double kMaxZoom = 780.0;

    TimelineRuler() = default;
    explicit TimelineRuler(double zoom) : m_zoom(zoom) {}

    double zoom() const { return m_zoom; }
    void setZoom(double zoom) { m_zoom = zoom; }

    // Milliseconds per mark and pixels per mark of the zoom's band.
    int64_t timeUnit() const;
    double rulerUnit() const;

    // Halves round away from zero.
    int64_t pixelToTime(int32_t pixels) const;
    // Halves round to even.
    int32_t timeToPixel(int64_t ms) const;

    // The zoom at which `ms` takes `pixels`, or -1.0 when no band fits (or ms < 1).
    static double findZoomWithTime(int64_t ms, int32_t pixels);

private:
    double m_zoom = 0.0;
};
