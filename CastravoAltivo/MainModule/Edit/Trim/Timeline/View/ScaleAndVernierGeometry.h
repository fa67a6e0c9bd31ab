#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <cstdint>

class TimelineRuler;

// The time scale's marks, labels and knob, apart from the widget. x is in the scale view, where a
// time lies at the ruler's pixel plus the margin (half the knob) so the knob can centre on 0.
namespace ScaleAndVernierGeometry {

// ((int) knob width - 1) / 2.
int leftOrRightMargin(double knobWidth);

// The times a drawing of `dirty` covers: from the ruler unit left of it to 2 px right of it, not
// below 0.
struct TimeRange {
    int64_t first = 0;
    int64_t last = 0;
};
TimeRange drawnTimes(const TimelineRuler& ruler, const QRectF& dirty);
// Every multiple of `unit` from the one at or below `first` to the one at or below `last`.
QList<int64_t> tickTimes(TimeRange range, int64_t unit);
// The x of minor mark k (1 to 4) after the major mark at x, on the half pixel.
float minorMarkX(int x, int k, double rulerUnit);

// "HH:MM:SS" (hours only when there are some, "00" otherwise) of whole seconds; empty below 0.
QString convertTimeToHMS(int64_t ms);
// The label band's span: the zooms take their band from the ruler's own ranges, so fractional
// zooms get labels too. 0 outside 0 to 780 (no labels).
int labelSpan(double zoom);
// Whether tick `index` (counted from the drawing's first tick) is labelled at this ruler unit.
bool tickGetsLabel(double rulerUnit, int span, int index);
// The label of a tick: hours:minutes:seconds and the 40 ms frame in the most detailed band,
// ":00" elsewhere.
QString labelText(int64_t ms, double zoom);

// The knob's left edge for the playhead at ruler pixel `pixel`, not truncated.
double knobLeft(int pixel, double knobWidth, int margin);
// The knob's box, bottom at y 0 (the scale has its origin at the bottom left).
bool knobHit(QPointF point, double knobLeft, QSizeF knobSize);

} // namespace ScaleAndVernierGeometry
