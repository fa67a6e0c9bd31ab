#pragma once

#include <QRectF>
#include <QWidget>

#include <cstdint>

class PlayerCropBorder;

// Hears the border's frame after each drag step. GUI thread.
class PlayerCropBorderDelegate {
public:
    virtual ~PlayerCropBorderDelegate() = default;
    // `frame` is in the superview's points, origin at the bottom left.
    virtual void changeCropRect(const QRectF& frame) = 0;
};

// The crop overlay's dashed rectangle with eight handles: dragging inside moves it, dragging a
// handle moves that corner or edge; it never leaves the constraint rectangle (the displayed
// picture) and never gets narrower or lower than 21 points. Frames and points are in the
// superview's coordinates with the origin at the bottom left, so "top" is the larger y; the
// widget's own geometry follows through Platform/Geometry. GUI thread.
class PlayerCropBorder : public QWidget {
    Q_OBJECT
public:
    // What a drag moves.
    static constexpr int32_t kDragNone = -1;
    static constexpr int32_t kDragMove = 0;
    static constexpr int32_t kDragBottomLeft = 1;
    static constexpr int32_t kDragLeft = 2;
    static constexpr int32_t kDragTopLeft = 3;
    static constexpr int32_t kDragBottom = 4;
    static constexpr int32_t kDragTop = 5;
    static constexpr int32_t kDragBottomRight = 6;
    static constexpr int32_t kDragRight = 7;
    static constexpr int32_t kDragTopRight = 8;
    static constexpr double kMinimumSide = 21.0;

    explicit PlayerCropBorder(QWidget* parent = nullptr);

    // Not owned; cleared by the owner before it goes.
    void setDelegate(PlayerCropBorderDelegate* delegate) { m_delegate = delegate; }
    PlayerCropBorderDelegate* delegate() const { return m_delegate; }
    void setCropRestrationRect(const QRectF& rect) { m_constrainsRect = rect; }
    QRectF constrainsRect() const { return m_constrainsRect; }
    // Takes `frame` with each side raised to at least 21 points, and keeps it as the frame drags
    // start from.
    void setCropFrame(const QRectF& frame);
    QRectF cropFrame() const { return m_frame; }
    QRectF oldFrame() const { return m_oldFrame; }
    int32_t dragPosition() const { return m_dragPosition; }
    static bool isDragPointAvailable(int32_t position) { return position >= kDragMove && position <= kDragTopRight; }

    // The drag position a mouse-down at `point` (border points, bottom-left origin) starts in a
    // border of `size`: the 16-point bottom-left square first, then the 12-point handles, then
    // the inside (move); -1 outside.
    static int32_t dragPositionAt(const QPointF& point, const QSizeF& size);
    // The frame a drag of `position` by `delta` makes from `start`, kept inside `constrains`.
    static QRectF draggedFrame(int32_t position, const QRectF& start, const QPointF& delta, const QRectF& constrains);
    // The cursor shown at `point`: the corner arrows, the edge resize cursors, else the open hand.
    static QCursor cursorAt(const QPointF& point, const QSizeF& size);

    // Re-applies the frame after the superview's height changed.
    void relayout();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void applyFrame(const QRectF& frame);
    QPointF inSuperview(const QPointF& localPoint) const;

    PlayerCropBorderDelegate* m_delegate = nullptr;
    int32_t m_dragPosition = kDragNone;
    QPointF m_dragPoint;
    QRectF m_frame;
    QRectF m_oldFrame;
    QRectF m_constrainsRect;
};
