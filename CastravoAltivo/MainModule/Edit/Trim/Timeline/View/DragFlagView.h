#pragma once

#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <cstdint>

class MarkDstView;

// A clip-shaped flag: one per clip of a move (type 1, dragged by the timeline view) or the
// preview of a trim (type 2). Leaves the mouse to the timeline view. GUI thread.
class DragFlagView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMoveFlag = 1;
    static constexpr int kTrimPreview = 2;

    explicit DragFlagView(QWidget* parent = nullptr);
    ~DragFlagView() override; // deletes its mark view

    int dragFlagType() const { return m_dragFlagType; }
    void setDragFlagType(int type) { m_dragFlagType = type; }
    int64_t trackType() const { return m_trackType; }
    void setTrackType(int64_t type);
    int pipTrackIndex() const { return m_pipTrackIndex; }
    void setPipTrackIndex(int index) { m_pipTrackIndex = index; }
    // The frame given at creation (bottom-left coordinates); the timeline view may move the
    // origin when it packs flags.
    QPointF orignPoint() const { return m_orignPoint; }
    void setOrignPoint(QPointF point) { m_orignPoint = point; }
    QSizeF orignSize() const { return m_orignSize; }
    void setOrignSize(QSizeF size) { m_orignSize = size; }
    // Main-track move flags only; the flag owns it.
    MarkDstView* markDstView() const;
    void setMarkDstView(MarkDstView* view);
    // "DragFlagView_BG_" on main tracks, none elsewhere.
    QString trimBorderImageName() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_dragFlagType = kMoveFlag;
    int64_t m_trackType = 0;
    int m_pipTrackIndex = 0;
    QPointF m_orignPoint;
    QSizeF m_orignSize;
    QPointer<MarkDstView> m_markDstView;
};
