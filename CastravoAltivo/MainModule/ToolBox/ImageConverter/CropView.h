#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <cstdint>

// Hears the end of a crop drag that moved or resized the rectangle; GUI thread.
class CropViewDelegate {
public:
    virtual ~CropViewDelegate() = default;
    virtual void mediaCropViewDragEnd() {}
};

// A transparent view over a shown picture in which the user chooses a crop rectangle: outside it
// is darkened, it has a dashed border and four corner handles; the body drags, a handle resizes
// about the opposite corner; types 2 (4:3), 3 (16:9) and 4 (free); at least 16 points a side.
// Coordinates are the view's points with the origin at the bottom-left corner, y upwards (Qt's
// mouse positions are turned at the event). The geometry is in static functions of plain values,
// so it is tested without a view. GUI thread.
class CropView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kHandleSide = 7.0;

    explicit CropView(QWidget* parent = nullptr);

    void setCropRect(const QRectF& rect);
    QRectF cropRect() const { return m_cropRect; }
    void setCropType(int64_t type);
    int64_t cropType() const { return m_cropType; }
    void setMaxSize(const QSizeF& size) { m_maxSize = size; }
    QSizeF maxSize() const { return m_maxSize; }
    void setPlayerSize(const QSizeF& size) { m_playerSize = size; }
    QSizeF playerSize() const { return m_playerSize; }
    // From and to pixels of the picture (origin bottom left).
    void setResultRect(const QRectF& pixels);
    QRectF getResultRect() const;
    QRectF maxRect() const { return pictureArea(m_maxSize, m_playerSize); }
    QSizeF minSize() const { return minSizeOf(m_cropType); }
    int32_t dragType() const { return m_dragType; }
    void setDelegate(CropViewDelegate* delegate) { m_delegate = delegate; }

    // Geometry.
    static QRectF pictureArea(const QSizeF& image, const QSizeF& player);
    static QSizeF minSizeOf(int64_t type);
    static QSizeF sizeRule(int64_t type, const QSizeF& size);
    // 0 the bounds, 1 the rectangle, 2..5 the handles (top-left, top-right, bottom-left, bottom-right).
    static QRectF rectByDragPositionType(int32_t type, const QRectF& bounds, const QRectF& crop);
    // The platform's rule: left and bottom edges inside, right and top edges outside.
    static bool pointInRect(const QPointF& point, const QRectF& rect);
    static int32_t dragTypeAt(const QPointF& point, const QRectF& bounds, const QRectF& crop);
    static QRectF makeRectByPoint(const QPointF& a, const QPointF& b);
    static QRectF adjustRectToRatio(const QPointF& origin, QPointF delta, double across, double down);
    static QRectF moveCropRectByOffset(const QRectF& crop, const QRectF& area, const QPointF& offset);
    static QRectF setCropRectByMiddlePoint(int64_t type, const QRectF& crop, const QRectF& area, const QPointF& middle,
                                           double length);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointF toUnflipped(const QPointF& qtPoint) const;
    void caculatePointAndRect();
    void makeCropRectFromDragPoint();
    void updateCursor(const QPointF& point);

    QRectF m_cropRect{0, 0, 7, 7};
    QSizeF m_maxSize;
    QSizeF m_playerSize;
    int64_t m_cropType = 4;
    int32_t m_dragType = 0;
    QPointF m_curPoint;
    QPointF m_fixedPoint;
    QRectF m_pointDragRect;
    bool m_isMouseDrag = false;
    CropViewDelegate* m_delegate = nullptr;
};
