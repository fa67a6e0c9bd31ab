#pragma once

#include "Foundation/ThemeKit/ThemeColor.h"

#include <QWidget>

#include <cstdint>
#include <optional>

// A colour panel with optional rounded corners (`boundsToMask`, see BoundsMask), an outline for
// the fully rounded masks 3 and 15, and a one-point line along its origin edge. Laid out in
// unflipped coordinates (origin at the bottom left) unless `isFlipped`. Colours are resolved at
// every draw. GUI thread.
class BackgroundView : public QWidget {
    Q_OBJECT
public:
    explicit BackgroundView(QWidget* parent = nullptr);

    // Null means the theme's `backgroundColor`.
    ThemeColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const ThemeColor& color, bool display = true);
    // Null means no outline, no line.
    ThemeColor boundsLineColor() const { return m_boundsLineColor; }
    void setBoundsLineColor(const ThemeColor& color, bool display);
    ThemeColor bottomLineColor() const { return m_bottomLineColor; }
    void setBottomLineColor(const ThemeColor& color, bool display);
    // Store only: the caller redraws.
    uint64_t boundsToMask() const { return m_boundsToMask; }
    void setBoundsToMask(uint64_t mask) { m_boundsToMask = mask; }
    // 0 draws as 4, and a draw stores the 4.
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius) { m_cornerRadius = radius; }
    // Height left unpainted at the far y edge.
    double marginHeight() const { return m_marginHeight; }
    void setMarginHeight(double height) { m_marginHeight = height; }

    virtual bool isFlipped() const { return false; }
    virtual bool mouseDownCanMoveWindow() const { return true; }

    // The rectangle filled over the rounded shape to square corners off; none for a plain
    // rectangle (mask 0) and for the fully rounded masks 3 and 15.
    static std::optional<QRectF> squareOffRect(const QRectF& rect, qreal radius, uint64_t mask);

protected:
    void paintEvent(QPaintEvent* event) override;
    // Paints the panel in view coordinates (already flipped as `isFlipped` says).
    void drawPanel(QPainter& painter);
    // A painter whose coordinates run as the view's: y up unless flipped.
    void beginViewCoordinates(QPainter& painter) const;

private:
    ThemeColor m_backgroundColor;
    ThemeColor m_boundsLineColor;
    ThemeColor m_bottomLineColor;
    uint64_t m_boundsToMask = 0;
    double m_cornerRadius = 0;
    double m_marginHeight = 0;
};
