/*
 * Draws the frame from a sliced image, then fills its inside up to the stored ratio. The setter
 * keeps the ratio as given, so percent() may exceed 1; paintEvent caps it before asking
 * gradientStops() for the colours.
 */
#include "Foundation/CocoaControl/Control/QualityLevelView.h"

#include "Groundel/SliceAssistant.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kGreen(124, 206, 120);
const QColor kLightBlue(168, 219, 255);
const QColor kLightOrange(255, 225, 163);
const QColor kLightRed(255, 167, 169);

} // namespace

QualityLevelView::QualityLevelView(QWidget* parent) : QWidget(parent) {}

void QualityLevelView::setTotalMediaVolumePerTotalDiscVolume(double ratio)
{
    m_percent = ratio;
    update();
}

QGradientStops QualityLevelView::gradientStops(double p)
{
    if (p <= 0.01) {
        return {};
    }
    // The bounds belong to the band above them.
    if (p < 0.25) {
        // A single stop paints the whole fill in that colour.
        return {{1.0, kGreen}};
    }
    if (p < 0.5) {
        return {{0.0, kGreen}, {1.0, kLightBlue}};
    }
    if (p < 0.75) {
        return {{0.0, kGreen}, {0.5, kLightBlue}, {1.0, kLightOrange}};
    }
    // Past the last stop the gradient keeps its colour, so the final tenth of the fill is plain
    // light red.
    return {{0.0, kGreen}, {0.33, kLightBlue}, {0.66, kLightOrange}, {0.9, kLightRed}};
}

void QualityLevelView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    SliceAssistant::draw3PartImage(painter, QRectF(rect()), QStringLiteral("id2-288_"), QStringLiteral("MainSlice"),
                                   QPainter::CompositionMode_SourceAtop, 1.0, false);
    const double p = std::min(m_percent, 1.0);
    const QGradientStops stops = gradientStops(p);
    if (stops.isEmpty()) {
        return;
    }
    // The 2 points on each side stay free for the frame. At a width of 204 and a ratio of 0.5 the
    // fill is 100 wide, starting at x 2.
    const QRectF fill(2, 2, (width() - 4) * p, height() - 4);
    // The gradient spans the fill, not the whole bar, so its colours move along as the ratio
    // changes.
    QLinearGradient gradient(fill.topLeft(), fill.topRight());
    gradient.setStops(stops);
    QPainterPath path;
    path.addRect(fill);
    painter.fillPath(path, gradient);
}
