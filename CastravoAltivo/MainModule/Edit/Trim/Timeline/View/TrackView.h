#pragma once

#include <QWidget>

#include <cstdint>

// One track of the timeline view: a plain ground that holds the clip views of one track type and
// index. Leaves the mouse and context menus to the timeline view. GUI thread.
class TrackView : public QWidget {
    Q_OBJECT
public:
    explicit TrackView(QWidget* parent = nullptr);
    TrackView(const QRectF& frame, int64_t trackType, int trackIndex, QWidget* parent = nullptr);

    int64_t trackType() const { return m_trackType; }
    void setTrackType(int64_t type) { m_trackType = type; }
    int trackIndex() const { return m_trackIndex; }
    void setTrackIndex(int index) { m_trackIndex = index; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    int64_t m_trackType = 0;
    int m_trackIndex = 0;
};
