#pragma once

#include "MainModule/MediaPlayer/View/MediaPlayerProgressIndicatorCell.h"

#include <QSlider>

// Told when the user starts and stops pressing or dragging the time slider; both optional.
// GUI thread; not owned.
class MediaPlayerProgressIndicatorDelegate {
public:
    virtual ~MediaPlayerProgressIndicatorDelegate() = default;
    virtual void progressIndicatorWillStartToDrag() {}
    virtual void progressIndicatorDidEndToDrag() {}
};

// The player's time slider, in milliseconds. A press reports event type 1 (mouse down) through
// progressAction after jumping to the pressed place, each move while held type 6 (dragged); the
// delegate hears the start before the press and the end after the release (a click without a
// move gives both too).
class MediaPlayerProgressIndicator : public QSlider {
    Q_OBJECT
public:
    static constexpr int kEventMouseDown = 1;
    static constexpr int kEventMouseDragged = 6;

    explicit MediaPlayerProgressIndicator(QWidget* parent = nullptr);

    void setDelegate(MediaPlayerProgressIndicatorDelegate* delegate) { m_delegate = delegate; }
    MediaPlayerProgressIndicatorDelegate* delegate() const { return m_delegate; }
    // Seconds, over the millisecond range.
    double doubleValue() const { return value() / 1000.0; }
    void setDoubleValue(double seconds) { setValue(int(seconds * 1000.0)); }
    void setMaxValue(double seconds) { setMaximum(int(seconds * 1000.0)); }
    double maxValue() const { return maximum() / 1000.0; }
    QRectF trackRect() const;

signals:
    void progressAction(int eventType);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int valueAt(double x) const;

    MediaPlayerProgressIndicatorDelegate* m_delegate = nullptr;
    MediaPlayerProgressIndicatorCell m_cell;
    bool m_pressed = false;
};
