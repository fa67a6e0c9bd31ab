#pragma once

#include "Foundation/ThemeKit/ThemeColor.h"

#include <QWidget>

// A rounded panel: fill and one-point outline, both `titleBarColor` by default. Plain accessors:
// the caller redraws. GUI thread.
class RoundBackgroundView : public QWidget {
    Q_OBJECT
public:
    explicit RoundBackgroundView(QWidget* parent = nullptr);

    ThemeColor bgColor() const { return m_bgColor; }
    void setBgColor(const ThemeColor& color) { m_bgColor = color; }
    ThemeColor bordColor() const { return m_bordColor; }
    void setBordColor(const ThemeColor& color) { m_bordColor = color; }
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius) { m_cornerRadius = radius; }
    // Stored only.
    double bordValue() const { return m_bordValue; }
    void setBordValue(double value) { m_bordValue = value; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ThemeColor m_bgColor;
    ThemeColor m_bordColor;
    double m_cornerRadius = 4;
    double m_bordValue = 1;
};
