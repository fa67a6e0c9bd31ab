#pragma once

#include <QColor>
#include <QWidget>

// A translucent cover laid over other views: it takes the clicks and keys meant for what lies
// under it and fills itself with `color` (half-transparent mid grey unless set). GUI thread.
class MaskView : public QWidget {
    Q_OBJECT
public:
    explicit MaskView(QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color = QColor::fromRgbF(0.5, 0.5, 0.5, 0.5);
};
