#pragma once

#include "Foundation/ThemeKit/ThemeColor.h"

#include <QRectF>
#include <QWidget>

// The title bar of a QMSimpleWindow: the bar's colour with rounded top corners, the window's title
// centred but never within 72 points of either end, and a separator line at its bottom. It lets
// the mouse through to the bar, so dragging it moves the window. GUI thread.
class QMSimpleHeaderView : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kTitleClearance = 72.0;

    explicit QMSimpleHeaderView(QWidget* parent = nullptr);

    // Null paints white.
    ThemeColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const ThemeColor& color);

    // Where a title of `titleSize` is drawn in `bounds`: inset by the larger of 72 and the centring
    // room on both sides, vertically centred.
    static QRectF titleRect(const QRectF& bounds, QSizeF titleSize);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ThemeColor m_backgroundColor;
};
