#pragma once

#include <QPolygonF>
#include <QWidget>

// The pop-over's background: a rounded panel (radius 4) with a 20-point notch pointing down
// from the middle of its bottom edge, in `tableViewcommon_Color`. Wheel events are logged and
// go no further. GUI thread.
class ATBorderView : public QWidget {
    Q_OBJECT
public:
    explicit ATBorderView(QWidget* parent = nullptr);

    // The panel's body and its notch in unflipped coordinates (y up from the bottom edge).
    static QRectF bodyRect(const QRectF& bounds);
    static QPolygonF notch(const QRectF& bounds);

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};
