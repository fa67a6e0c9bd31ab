#include "TimelineRuler.h"

#include <cmath>

namespace {

struct Band {
    double upperZoom; // the band holds zooms up to and including this
    int64_t timeUnit;
    double base;      // pixels per unit = base - zoom
    double maxPixels; // the widest a unit gets in the band
};

constexpr Band kBands[] = {
    {120, 200, 150, 150},   {240, 1000, 270, 150},   {360, 5000, 390, 150},
    {510, 30000, 540, 180}, {630, 150000, 660, 150}, {780, 900000, 810, 180},
};

const Band* bandOf(double zoom)
{
    for (const Band& band : kBands) {
        if (zoom <= band.upperZoom) {
            return &band;
        }
    }
    return nullptr;
}

} // namespace

int64_t TimelineRuler::timeUnit() const
{
    const Band* band = bandOf(m_zoom);
    return band ? band->timeUnit : 0;
}

double TimelineRuler::rulerUnit() const
{
    const Band* band = bandOf(m_zoom);
    return band ? band->base - m_zoom : 0.0;
}

int64_t TimelineRuler::pixelToTime(int32_t pixels) const
{
    const double unit = rulerUnit();
    // Past the last band the division has no answer; 0 keeps the conversion defined.
    if (unit == 0.0) {
        return 0;
    }
    return int64_t(std::round(double(timeUnit() * pixels) / unit));
}

int32_t TimelineRuler::timeToPixel(int64_t ms) const
{
    const int64_t unit = timeUnit();
    if (unit == 0) {
        return 0;
    }
    return int32_t(std::nearbyint(rulerUnit() * double(ms) / double(unit)));
}

double TimelineRuler::findZoomWithTime(int64_t ms, int32_t pixels)
{
    if (ms < 1) {
        return -1.0;
    }
    for (const Band& band : kBands) {
        const double perUnit = double(pixels) / (double(ms) / double(band.timeUnit));
        if (perUnit >= 30.0 && perUnit <= band.maxPixels) {
            return band.base - perUnit;
        }
    }
    return -1.0;
}
