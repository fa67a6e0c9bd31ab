/*
 * Stands in for a real player engine: it decodes nothing, keeps a play state and a position, and
 * records seeks and play calls for tests to inspect. It sends no reports of its own, so a test
 * calls the stored listener when it wants one. A media item has to be set before play(), which
 * reads its path.
 */
#pragma once

#include "MainModule/LoadCamDevice/MTPlayerEngine.h"
#include "Questrel/IM_MediaItem.h"

#include <QList>
#include <QPainter>
#include <QPointer>
#include <QStringList>
#include <QWidget>

// A player for tests that paints a frame and keeps its state; the test sends its reports.
class FakeEngine : public MTPlayerEngine {
public:
    enum class State { Stop, Play, Pause };
    State state = State::Stop;
    double position = 0;
    QList<double> seeks;
    QStringList calls;
    // The parent view owns the frame. The guarded pointer turns null when the frame is deleted,
    // and playerView() then returns null.
    QPointer<QWidget> frame;
    // Held without ownership, so it must outlive its use by the test.
    Listener* listener = nullptr;
    std::shared_ptr<IM_MediaItem> item;

    void createPlayerRect(const QRectF& rect, QWidget* view) override
    {
        frame = new FrameView(view);
        frame->setGeometry(rect.toRect());
    }
    QWidget* playerView() const override { return frame; }
    void setListener(Listener* l) override { listener = l; }
    void setSilentMode(bool) override {}
    void setTrimsPlayMode(bool) override {}
    void setDecodeVideo(bool, bool) override {}
    std::shared_ptr<IM_MediaItem> mediaItem() const override { return item; }
    void setMediaItem(std::shared_ptr<IM_MediaItem> i) override { item = std::move(i); }
    bool isPlay() const override { return state == State::Play; }
    bool isPause() const override { return state == State::Pause; }
    bool isStop() const override { return state == State::Stop; }
    bool play() override
    {
        // Logs the path with each call, so a test can tell which item was started and in what
        // order.
        calls << QStringLiteral("play ") + item->mediaPath();
        state = State::Play;
        return true;
    }
    void pause() override { state = State::Pause; }
    void resume() override { state = State::Play; }
    void stop() override { state = State::Stop; }
    void setSeeking(bool) override {}
    // Only records the request and leaves `position` as it was, unlike the real-time seek below.
    void seekVirtualPlayTime(double s) override { seeks << s; }
    void seekRealPlayTime(double s) override
    {
        seeks << s;
        // The new position is what realProgressTime() returns from now on; it does not advance
        // while playing.
        position = s;
    }
    double realProgressTime() const override { return position; }

private:
    class FrameView : public QWidget {
    public:
        using QWidget::QWidget;

    protected:
        // A solid colour fills the whole widget, so a grabbed picture shows whether the frame is
        // visible.
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            painter.fillRect(rect(), QColor(40, 120, 200));
        }
    };
};
