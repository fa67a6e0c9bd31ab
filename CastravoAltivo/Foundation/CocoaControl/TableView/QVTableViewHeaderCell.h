#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QRectF>
#include <QString>

#include <cstdint>

class QPainter;

// Draws one column header for tables that keep a plain header view: a gradient, the lines or the
// right-edge divider, the title, an optional centred image, and slice arrows for the sort
// indicator. A plain painter: the header view calls it for each section. GUI thread.
class QVTableViewHeaderCell {
public:
    // A text cell with the defaults: grey 59 text, the system font, left aligned, a flat grey 245
    // gradient, the divider and the top line on.
    QVTableViewHeaderCell();

    int32_t sortType() const { return m_sortType; }
    void setSortType(int32_t type) { m_sortType = type; }
    QColor headTextColor() const { return m_headTextColor; }
    void setHeadTextColor(const QColor& color) { m_headTextColor = color; }
    QFont headTextFont() const { return m_headTextFont; }
    void setHeadTextFont(const QFont& font) { m_headTextFont = font; }
    Qt::Alignment headTextAlignment() const { return m_headTextAlignment; }
    void setHeadTextAlignment(Qt::Alignment alignment) { m_headTextAlignment = alignment; }
    uint64_t headTextMarginLeft() const { return m_headTextMarginLeft; }
    void setHeadTextMarginLeft(uint64_t margin) { m_headTextMarginLeft = margin; }
    // Colour stops from the top of the header to its bottom.
    QGradientStops backgroundGradient() const { return m_backgroundGradient; }
    void setBackgroundGradient(const QGradientStops& stops) { m_backgroundGradient = stops; }
    QImage headImage() const { return m_headImage; }
    void setHeadImage(const QImage& image) { m_headImage = image; }
    bool drawDivider() const { return m_drawDivider; }
    void setDrawDivider(bool draw) { m_drawDivider = draw; }
    bool drawTopLine() const { return m_drawTopLine; }
    void setDrawTopLine(bool draw) { m_drawTopLine = draw; }
    bool drawBottomLine() const { return m_drawBottomLine; }
    void setDrawBottomLine(bool draw) { m_drawBottomLine = draw; }
    // The cell's own background under the gradient when no divider is drawn (white when invalid).
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color) { m_backgroundColor = color; }

    void drawWithFrame(QPainter& painter, const QRectF& frame, bool highlighted, const QString& title) const;
    // The arrow at the sort indicator's place: 4 points in from the frame's right edge, centred.
    void drawSortIndicatorWithFrame(QPainter& painter, const QRectF& frame, bool ascending) const;

private:
    int32_t m_sortType = 2;
    QColor m_headTextColor;
    QFont m_headTextFont;
    Qt::Alignment m_headTextAlignment = Qt::AlignLeft;
    uint64_t m_headTextMarginLeft = 0;
    QGradientStops m_backgroundGradient;
    QImage m_headImage;
    bool m_drawDivider = true;
    bool m_drawTopLine = true;
    bool m_drawBottomLine = false;
    QColor m_backgroundColor;
};
