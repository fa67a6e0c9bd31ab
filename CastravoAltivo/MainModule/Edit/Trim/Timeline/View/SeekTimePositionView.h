#pragma once

#include <QWidget>

// The playhead line over the tracks: the slice "timeline_position_" drawn in three parts over
// the view. Leaves the mouse to the timeline view.
class SeekTimePositionView : public QWidget {
    Q_OBJECT
public:
    explicit SeekTimePositionView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
