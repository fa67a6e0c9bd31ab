/*
 * Turns ruler times into the tick positions, label texts and knob box of the time scale, without
 * keeping state. The range from drawnTimes feeds tickTimes, and a tick's index in that list goes
 * to tickGetsLabel together with the span from labelSpan. labelText then extends the text of
 * convertTimeToHMS.
 */
#include "ScaleAndVernierGeometry.h"

#include "MainModule/Edit/Trim/Timeline/Model/TimelineRuler.h"

#include <algorithm>
#include <cmath>

namespace ScaleAndVernierGeometry {

int leftOrRightMargin(double knobWidth)
{
    return (int(knobWidth) - 1) / 2;
}

TimeRange drawnTimes(const TimelineRuler& ruler, const QRectF& dirty)
{
    const double unit = ruler.rulerUnit();
    return {std::max<int64_t>(0, ruler.pixelToTime(int32_t(dirty.x() - unit))),
            ruler.pixelToTime(int32_t(dirty.x() + dirty.width() + 2))};
}

QList<int64_t> tickTimes(TimeRange range, int64_t unit)
{
    QList<int64_t> ticks;
    // The unit check also guards the division below; an inverted range can come from drawnTimes,
    // which raises only the first time to 0.
    if (unit <= 0 || range.last < range.first) {
        return ticks;
    }
    // 1500 to 4200 with unit 1000 gives 1000, 2000, 3000 and 4000.
    for (int64_t t = (range.first / unit) * unit; t <= (range.last / unit) * unit; t += unit) {
        ticks.append(t);
    }
    return ticks;
}

float minorMarkX(int x, int k, double rulerUnit)
{
    // With x 100, k 1 and rulerUnit 48, 9.6 rounds to 10 and the result is 110.5.
    return float(x + std::lrint(k * rulerUnit / 5) + 0.5);
}

QString convertTimeToHMS(int64_t ms)
{
    // Truncates toward zero, so -999 to -1 still count as second 0 and only -1000 or less returns
    // an empty text.
    const int64_t seconds = int64_t(ms / 1000.0);
    if (seconds < 0) {
        return {};
    }
    const int hours = int(seconds / 3600);
    const int minutes = int((seconds % 3600) / 60);
    const int secs = int(seconds % 60);
    if (hours > 0) {
        return QString::asprintf("%02d:%02d:%02d", hours, minutes, secs);
    }
    return QString::asprintf("00:%02d:%02d", minutes, secs);
}

int labelSpan(double zoom)
{
    struct Band {
        double upper;
        int span;
    };
    static constexpr Band kBands[] = {{120, 120}, {240, 120}, {360, 120}, {510, 150}, {630, 120}, {780, 150}};
    if (zoom < 0) {
        return 0;
    }
    for (const Band& band : kBands) {
        if (zoom <= band.upper) {
            return band.span;
        }
    }
    return 0;
}

bool tickGetsLabel(double rulerUnit, int span, int index)
{
    if (span <= 0) {
        return false;
    }
    // With span 120, every fourth tick is labelled from unit 30 to 60, every second one up to 120,
    // each one up to 150, and none outside.
    if (rulerUnit >= 30 && rulerUnit <= 30 + span / 4) {
        return index % 4 == 0;
    }
    if (rulerUnit > 30 + span / 4 && rulerUnit <= 30 + 3 * span / 4) {
        return index % 2 == 0;
    }
    return rulerUnit > 30 + 3 * span / 4 && rulerUnit <= 30 + span;
}

QString labelText(int64_t ms, double zoom)
{
    QString text = convertTimeToHMS(ms);
    const bool frames = zoom >= 0 && zoom <= 120;
    if (frames && ms % 1000 != 0) {
        // 1240 ms leaves 240, which is frame 6: 00:00:01:06.
        text += QString::asprintf(":%02lld", static_cast<long long>((ms % 1000) / 40));
    } else {
        text += QStringLiteral(":00");
    }
    return text;
}

double knobLeft(int pixel, double knobWidth, int margin)
{
    return pixel - knobWidth / 2 + margin;
}

bool knobHit(QPointF point, double knobLeft, QSizeF knobSize)
{
    return knobLeft <= point.x() && point.x() <= knobLeft + knobSize.width() && 0 <= point.y() &&
           point.y() <= knobSize.height();
}

} // namespace ScaleAndVernierGeometry
