#pragma once

#include <QRectF>
#include <QWidget>

// The crop overlay's content: dims everything outside the crop rectangle with black at half
// opacity while dimming is on. The rectangle is in the view's points with the origin at the bottom
// left. GUI thread.
class CropWindowContentView : public QWidget {
    Q_OBJECT
public:
    explicit CropWindowContentView(QWidget* parent = nullptr);

    QRectF cropRect() const { return m_cropRect; }
    void setCropRect(const QRectF& rect);
    bool needOutFade() const { return m_needFade; }
    void setNeedOutFade(bool fade);

    // The four dimmed rectangles around `rect` in a view of `size` (bottom-left origin); none
    // unless the rectangle has a positive width and height.
    static QList<QRectF> fadeRects(const QRectF& rect, const QSizeF& size);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF m_cropRect;
    bool m_needFade = false;
};
