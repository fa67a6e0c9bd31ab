/*
 * Renders the trim timeline in several states and stacks the pictures into one image. The time
 * scale is grabbed on its own, while each clip picture comes from a Scene that owns a host widget,
 * a timeline, one track and its clips. Synthetic presses and drags go to the timeline, whose views
 * call back into the gallery delegate for pixel and time conversion, focus and the layout during a
 * move. The delegate works on the same clip list as the timeline, so it needs its timeline pointer
 * before any event arrives.
 */
#include "TimelinePage.h"

#include "GalleryDrawing.h"

#include "Foundation/UIManager/UIManager.h"
#include "MainModule/Edit/Trim/Timeline/View/ClipView.h"
#include "MainModule/Edit/Trim/Timeline/View/ClipViewDelegate.h"
#include "MainModule/Edit/Trim/Timeline/View/ScaleAndVernierView.h"
#include "MainModule/Edit/Trim/Timeline/View/SeekTimePositionView.h"
#include "MainModule/Edit/Trim/Timeline/View/TimelineCursors.h"
#include "MainModule/Edit/Trim/Timeline/View/TimelineFrames.h"
#include "MainModule/Edit/Trim/Timeline/View/TimelineView.h"
#include "MainModule/Edit/Trim/Timeline/View/TimelineViewDelegate.h"
#include "MainModule/Edit/Trim/Timeline/View/TrackView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>

#include <memory>

namespace {

constexpr int kWidth = 900;

// Stands in for the timeline controller: 10 ms a pixel, focus kept on the views, the placeholder
// picture in place of decoded tiles, and a move that takes the focused clips out and lays the
// rest end to end.
class GalleryTimelineDelegate : public TimelineViewDelegate, public ClipViewDelegate {
public:
    // Set by Scene; the focus reset and the move handler use it without a null check.
    TimelineView* timeline = nullptr;
    // When true, resetAllFocusClipViews() does nothing, so focus set by hand survives a press on
    // another clip.
    bool keepOtherFocus = false;

    QSizeF drawVideoClipView(ClipView*, QPainter& painter, const QRectF& rect, QSizeF size) override
    {
        const QImage tile = UIManager::sliceNamedInIllustration(QStringLiteral("illustration-244_"));
        painter.save();
        painter.setClipRect(rect);
        // Tiles start at the left edge and sit on the bottom edge. With a 240 px rect and 100 px
        // tiles they are drawn at 0, 100 and 200, and the clip rect cuts the last one. The tile
        // width must be above zero for the loop to advance.
        for (double x = rect.x(); x < rect.right(); x += size.width()) {
            painter.drawImage(QRectF(QPointF(x, rect.bottom() - size.height()), size), tile);
        }
        painter.restore();
        return size;
    }
    void resetAllFocusClipViews() override
    {
        if (keepOtherFocus) {
            return;
        }
        for (ClipView* clip : timeline->arrClipViews()) {
            clip->setFocus(false);
        }
    }
    void setViewNotResetPreFocusViews(ClipView* view, bool focus) override { view->setFocus(focus); }
    // The first call does the rearranging and later ones only forward to the timeline. Since
    // `moving` is not reset, one delegate serves one move. With five 150 px clips and the first
    // and third focused, the other three go to x 0, 150 and 300, and trackEnd becomes 450.
    void clipViewsMoving() override
    {
        if (!moving) {
            moving = true;
            // Runs while the timeline's list still holds the focused clips; they are dropped from
            // it by setArrClipViews() below.
            timeline->clipViewMovingDidStarted();
            QList<ClipView*> rest;
            double x = 0;
            for (ClipView* clip : timeline->arrClipViews()) {
                if (!clip->focus()) {
                    const QRectF frame(x, 0, clip->width(), clip->height());
                    TimelineFrames::setFrame(clip, frame);
                    clip->setOrignRect(frame);
                    x += clip->width();
                    rest << clip;
                }
            }
            trackEnd = int(x);
            timeline->setArrClipViews(rest);
        }
        timeline->clipViewsMoving();
    }
    int64_t timeOfClipView(ClipView*, int pixel, const QList<ClipView*>*) override { return int64_t(pixel) * 10; }
    // The inverse of timeOfClipView(), with the remainder dropped: 125 ms gives pixel 12.
    int timeToPixel(int64_t ms) override { return int(ms / 10); }
    int minTrimmingOffsetDistance() override { return 4; }
    int minMovingOffsetDistance() override { return 1; }
    // Stays 0 until the first move has laid out the remaining clips.
    int videoTrackLengthPixel() override { return trackEnd; }

private:
    bool moving = false;
    int trackEnd = 0;
};

// One timeline of `height` with one video track and clips of the given widths end to end.
struct Scene {
    // Declared before `host` so that it is destroyed after the views that were given its address.
    // For the same reason a Scene must stay where it was built.
    GalleryTimelineDelegate delegate;
    TimelineView* timeline = nullptr;
    std::unique_ptr<QWidget> host;

    Scene(const QList<int>& widths, int height)
    {
        host = std::make_unique<QWidget>();
        host->resize(kWidth, height);
        timeline = new TimelineView(host.get());
        timeline->setGeometry(0, 0, kWidth, height);
        timeline->setMinHeight(height);
        timeline->setDelegate(&delegate);
        delegate.timeline = timeline;
        auto* track = new TrackView(QRectF(0, 0, kWidth, 87), 0, 0, timeline);
        QList<ClipView*> clips;
        double x = 0;
        for (int i = 0; i < widths.size(); ++i) {
            auto* clip = new ClipView(track);
            clip->setDelegate(&delegate);
            clip->setClipIndex(i);
            // Frames run end to end from zero: widths 240, 220 and 200 start at 0, 240 and 460 and
            // end at 660. The same rectangle is stored as the original one, so both agree before
            // any drag.
            const QRectF frame(x, 0, widths[i], 87);
            TimelineFrames::setFrame(clip, frame);
            clip->setOrignRect(frame);
            clip->setMinLeftTrimPixel(-40);
            clip->setMaxRigthTrimPixel(60);
            x += widths[i];
            clips << clip;
        }
        timeline->setArrTrackViews({track});
        timeline->setArrClipViews(clips);
        timeline->flushViews();
        host->move(0, 0);
        host->show();
        QApplication::processEvents();
    }

    // The index refers to the timeline's current list, which gets shorter once a move takes the
    // focused clips out.
    ClipView* clip(int index) const { return timeline->arrClipViews().at(index); }

    void send(QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
    {
        // Qt reports no changed button for a move; the held button is passed in `buttons` instead.
        // No release is sent by this struct, so a gesture is still in progress when its picture is
        // taken.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(at), QPointF(timeline->mapToGlobal(at)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(timeline, &event);
    }
    void press(QPoint at) { send(QEvent::MouseButtonPress, at, Qt::LeftButton); }
    void drag(QPoint to) { send(QEvent::MouseMove, to, Qt::LeftButton); }

    void settle(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        // Events are processed in slices of up to 10 ms so that timers and animations keep running
        // while the time passes.
        while (clock.elapsed() < ms) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }

    QImage shot() { return host->grab().toImage(); }
};

QImage scalePicture(double zoom, int64_t playheadMs)
{
    QWidget ground;
    ground.resize(kWidth, 30);
    ground.setAutoFillBackground(true);
    QPalette palette = ground.palette();
    palette.setColor(QPalette::Window, QColor(51, 49, 49));
    ground.setPalette(palette);
    auto* scale = new ScaleAndVernierView(&ground);
    scale->setGeometry(0, 0, kWidth, 30);
    scale->changeZoom(zoom);
    scale->setCurrentTime(playheadMs);
    ground.show();
    QApplication::processEvents();
    return ground.grab().toImage();
}

} // namespace

bool renderTimelinePage(const QString& output)
{
    QList<QPair<QString, QImage>> rows;
    rows.append(
        {QStringLiteral("Time scale at zoom 304 (5 s a mark), playhead at 00:00:12"), scalePicture(304, 12000)});
    // 800 ms at 40 ms a frame is 20 frames, hence the caption's 00:00:00:20.
    rows.append({QStringLiteral("Time scale at zoom 30 (200 ms a mark, 40 ms frames), playhead at 00:00:00:20"),
                 scalePicture(30, 800)});

    {
        Scene scene({240, 220, 200}, 100);
        scene.delegate.keepOtherFocus = true;
        scene.clip(0)->setFocus(true);
        // The third clip trims its right edge 50 px on; the second is hovered on its right zone.
        scene.press({655, 40});
        // The third clip ends at 660, so the press at 655 is 5 px inside its edge. The drag covers
        // 55 px, under the 60 passed to setMaxRigthTrimPixel().
        scene.drag({710, 40});
        scene.clip(1)->setFocus(true);
        // The second clip spans 240 to 460, so this point is 5 px inside its right edge.
        const QPoint hover(455, 50);
        scene.timeline->mouseMovedAction({QPointF(scene.timeline->mapToGlobal(hover)), 1, Qt::NoModifier});
        // A 9 px wide view starting at 116 has its middle pixel at 120.
        TimelineFrames::setFrame(scene.timeline->seekPositionView(), QRectF(120 - 4, 0, 9, 100));
        QImage picture = scene.shot();
        QPainter painter(&picture);
        const QCursor cursor = scene.timeline->cursor();
        // A widget grab leaves out the pointer, so it is painted in. Subtracting the hot spot puts
        // the cursor's active point exactly on the hover position.
        painter.drawPixmap(hover - cursor.hotSpot(), cursor.pixmap());
        painter.end();
        rows.append({QStringLiteral("Clips: focused with its title; hovered on its right trim zone; trimming its right "
                                    "edge with the preview flag"),
                     picture});
    }
    {
        Scene scene({150, 150, 150, 150, 150}, 100);
        scene.clip(0)->setFocus(true);
        scene.clip(2)->setFocus(true);
        scene.press({60, 40});
        scene.drag({200, 40});
        // Waits out the preview delay and the glide, with 200 ms to spare, so that the gap is
        // caught at rest.
        scene.settle(TimelineView::kInsertionPreviewDelayMs + TimelineView::kGlideMs + 200);
        rows.append({QStringLiteral("A move at rest: two clips 150 px apart travel packed; the gap opens where they "
                                    "would land"),
                     scene.shot()});
    }
    {
        Scene scene({150, 150, 150, 150}, 130);
        // The clips end at 600 and the track is 87 high, so the press lands on empty ground. The
        // band then covers x 380 to 760 and y 60 to 120, which overlaps the third and fourth
        // clips.
        scene.press({760, 120});
        scene.drag({380, 60});
        rows.append({QStringLiteral("A rubber band from empty space: the clips it touches take focus"), scene.shot()});
    }

    return galleryColumn(rows).save(output);
}
