#pragma once

#include "Foundation/ThemeKit/ThemeColor.h"

#include <QWidget>

#include <cstdint>
#include <optional>

// A box drawn as a colour panel with a corner mask (see BoundsMask; only 15 keeps all four
// corners rounded) and a one-point line along its top edge, in unflipped coordinates; no title or
// border of its own. Plain accessors: the caller redraws. GUI thread.
class CustomBox : public QWidget {
    Q_OBJECT
public:
    explicit CustomBox(QWidget* parent = nullptr);

    // Null means the theme's `backgroundColor`.
    ThemeColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const ThemeColor& color) { m_backgroundColor = color; }
    // Null means no line.
    ThemeColor topLineColor() const { return m_topLineColor; }
    void setTopLineColor(const ThemeColor& color) { m_topLineColor = color; }
    uint64_t boundsToMask() const { return m_boundsToMask; }
    void setBoundsToMask(uint64_t mask) { m_boundsToMask = mask; }
    // 0 draws as 4, and a draw stores the 4.
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius) { m_cornerRadius = radius; }

    // The rectangle filled over the rounded shape; none for mask 0 and for 15.
    static std::optional<QRectF> squareOffRect(const QRectF& rect, qreal radius, uint64_t mask);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ThemeColor m_backgroundColor;
    ThemeColor m_topLineColor;
    uint64_t m_boundsToMask = 0;
    double m_cornerRadius = 0;
};
