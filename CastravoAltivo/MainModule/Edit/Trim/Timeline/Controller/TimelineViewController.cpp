/*
 * Builds the ruler and the scrolling timeline, turns the clips of the timeline model into views,
 * and keeps marker, zoom and preview player in step with them. Edits go to the model first; a
 * rebuild then replaces the views, which find their clips again by track type, track index and
 * clip index. The playhead time is shared by rebuilding, seeking and splitting. Clip views are
 * painted here as well: thumbnails or samples not yet available leave a view waiting, and a
 * notification or a timer has it painted again. The exit cleanup may run before destruction and is
 * repeated there.
 */
#include "MainModule/Edit/Trim/Timeline/Controller/TimelineViewController.h"

#include "Foundation/CocoaControl/Control/CustomizeScroller.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "MainModule/Edit/Player/PlayerViewController.h"
#include "MainModule/Edit/Trim/Timeline/Controller/TimelineViewControllerDelegate.h"
#include "MainModule/Edit/Trim/Timeline/Model/AudioClip.h"
#include "MainModule/Edit/Trim/Timeline/Model/CommonClip.h"
#include "MainModule/Edit/Trim/Timeline/Model/CommonTrack.h"
#include "MainModule/Edit/Trim/Timeline/Model/VideoClip.h"
#include "MainModule/Edit/Trim/Timeline/View/ClipView.h"
#include "MainModule/Edit/Trim/Timeline/View/ScaleAndVernierView.h"
#include "MainModule/Edit/Trim/Timeline/View/SeekTimePositionView.h"
#include "MainModule/Edit/Trim/Timeline/View/TimelineFrames.h"
#include "MainModule/Edit/Trim/Timeline/View/TimelineView.h"
#include "MainModule/Edit/Trim/Timeline/View/TrackView.h"
#include "Platform/NotificationCenter.h"

#include "Basterra/IM_Logger.h"
#include "Lumivar/IM_SnapshotStreamMgr.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

// The process-wide re-entrant lock "reloadDataFromTimeline".
std::recursive_mutex& reloadDataFromTimelineLock()
{
    // A local static is created once, on first use. Being recursive, it lets a rebuild that leads
    // back into another rebuild on the same thread go on instead of blocking itself.
    static std::recursive_mutex lock;
    return lock;
}

constexpr int kScrollerHeight = 11;
// Pixels kept free of thumbnails at both ends of a focused clip.
constexpr int kFocusedStripInset = 8;

} // namespace

TimelineViewController::TimelineViewController(QObject* parent) : QObject(parent)
{
    // Created without a parent. The destructor deletes it unless an owner has given it one by
    // then.
    m_view = new QWidget;
    m_view->resize(900, kScaleHeight + 120);
    m_view->installEventFilter(this);

    m_scaleArea = new QScrollArea(m_view);
    m_scaleArea->setFrameShape(QFrame::NoFrame);
    m_scaleArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scaleArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scaleArea->setWidgetResizable(false);
    m_scaleView = new ScaleAndVernierView;
    m_scaleView->resize(900, kScaleHeight);
    m_scaleArea->setWidget(m_scaleView);

    m_scrollArea = new QScrollArea(m_view);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setWidgetResizable(false);
    m_scroller = new CustomizeScroller(Qt::Horizontal);
    m_scroller->setDrawSystemKnob(true);
    m_scroller->setDrawSlot(true);
    m_scroller->setSlotColor(ThemeColor::slotColor());
    m_scroller->setFixedHeight(kScrollerHeight);
    // The scroll area takes ownership of the bar; m_scroller remains a plain way to reach it.
    m_scrollArea->setHorizontalScrollBar(m_scroller);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // one track
    m_timelineView = new TimelineView;
    m_timelineView->resize(900, 120 - kScrollerHeight);
    m_scrollArea->setWidget(m_timelineView);
    m_scrollArea->installEventFilter(this);
    // The ruler follows the timeline's horizontal scrolling, pixel for pixel.
    connect(m_scroller, &QScrollBar::valueChanged, m_scaleArea->horizontalScrollBar(), &QScrollBar::setValue);
    // A resize can change the range without changing the value, in which case valueChanged stays
    // silent, so the ruler is aligned here too.
    connect(m_scroller, &QScrollBar::rangeChanged, this,
            [this] { m_scaleArea->horizontalScrollBar()->setValue(m_scroller->value()); });

    layoutRoot();
    m_timelineView->setMinHeight(m_timelineView->height());
    // The delegates are set before enterTimelineMode, whose rebuild already works through the
    // model and the views.
    m_timelineView->setDelegate(this);
    m_scaleView->setDelegate(this);
    m_timeline.setDelegate(this);
    enterTimelineMode();

    NotificationCenter::defaultCenter().addObserver(this, kThumbnailDataChangedNotification,
                                                    [this](const Notification&) { thumbnailDataChanged(); });
    // Lets clearOnExit run more than once without removing the observer twice.
    m_observing = true;
}

TimelineViewController::~TimelineViewController()
{
    clearOnExit();
    // The views are children of m_view: when an owner deleted it first, they are gone too.
    if (m_view) {
        // With the delegates cleared, the views and the model cannot call back into a controller
        // that is half destroyed.
        m_timelineView->setDelegate(nullptr);
        for (ClipView* clip : m_timelineView->arrClipViews()) {
            clip->setDelegate(nullptr);
        }
        m_scaleView->setDelegate(nullptr);
    }
    m_timeline.setDelegate(nullptr);
    // A parent deletes its children itself, so the root is deleted here only while it has none.
    if (m_view && !m_view->parent()) {
        delete m_view;
    }
}

int TimelineViewController::trackOrClipHeightByTrackType(int64_t trackType)
{
    return trackType == CommonClip::kClipTypeVideo || trackType == CommonClip::kClipTypeAudio ? kMediaTrackHeight
                                                                                             : kOtherTrackHeight;
}

void TimelineViewController::layoutRoot()
{
    if (!m_view) {
        return;
    }
    // The ruler takes the full width while the timeline is inset by the ruler's margin on both
    // sides, so time 0 lies at the same place in both. With a margin of 10, a root 900 wide gives
    // a timeline area 880 wide.
    const int margin = m_scaleView->leftOrRightMargin();
    const int w = m_view->width();
    m_scaleArea->setGeometry(0, 0, w, kScaleHeight);
    m_scrollArea->setGeometry(margin, kScaleHeight, std::max(0, w - 2 * margin),
                              std::max(0, m_view->height() - kScaleHeight));
}

// ---- loading and rebuilding

void TimelineViewController::resetMediaItem(const std::shared_ptr<IM_MediaItem>& item)
{
    // The waiting view belongs to the previous item's clips.
    m_thumbnailWaitingView = nullptr;
    // The limits are widened first, so a maximum zoom fitted to the previous item does not carry
    // over to this one.
    m_scaleView->setLimitMinZoom(0);
    m_scaleView->setLimitMaxZoom(kMaxZoom);
    m_timeline.resetMediaItem(item);
    enterTimelineMode();
    m_timelineView->setFocus(Qt::OtherFocusReason);
    // Comes last because the rebuild inside enterTimelineMode sets the flag.
    m_isChanged = false;
}

void TimelineViewController::enterTimelineMode()
{
    // Reset before the rebuild, which seeks the player to this time.
    m_playheadTime = 0;
    m_scaleView->setCurrentTime(0);
    SeekTimePositionView* line = m_timelineView->seekPositionView();
    // The widget starts kPlayheadOffset left of zero so that its line stands on pixel 0.
    TimelineFrames::setFrame(line, QRectF(-kPlayheadOffset, 0, line->width(), line->height()));
    setScrollValue(0);
    m_scrollArea->verticalScrollBar()->setValue(0);
    reloadDataFromTimeline();
    m_timelineView->setFocus(Qt::OtherFocusReason);
}

int TimelineViewController::visibleTopDistance() const
{
    return m_scrollArea->verticalScrollBar()->value();
}

void TimelineViewController::restoreTopDistance(int distance)
{
    m_scrollArea->verticalScrollBar()->setValue(distance);
}

int TimelineViewController::scrollValue() const
{
    return m_scroller->value();
}

void TimelineViewController::setScrollValue(int x)
{
    m_scroller->setValue(x);
    // Passes on the value the scroller accepted, not `x`, since the scroller limits it to its
    // range. Setting it directly also covers an unchanged value, for which no signal is sent.
    m_scaleArea->horizontalScrollBar()->setValue(m_scroller->value());
}

ClipView* TimelineViewController::reloadDataFromTimeline()
{
    // Rebuilds the track and clip views from the model and returns the leftmost focused clip view.
    // With nothing focused, the first clip is focused and returned; with no clips the result is
    // null. Callers must drop the clip views they held before.
    std::lock_guard guard(reloadDataFromTimelineLock());
    const int topDistance = visibleTopDistance();
    m_timelineView->setArrClipViews({});
    // The anchor points to one of the views being replaced.
    m_rangeAnchor = nullptr;
    // The width has to be right before the tracks are made, as they take it from the timeline
    // view.
    calcAndChangeTimelineViewWidth();

    QList<TrackView*> trackViews;
    QList<ClipView*> clipViews;
    int64_t previousType = -2;
    int index = 0;
    for (const auto& track : m_timeline.allTrack()) {
        const int64_t type = track->trackType();
        // Numbers the tracks within a run of the same type: types 1, 1, 2 get the indexes 0, 1, 0.
        // Tracks of one type therefore have to stand next to each other in the model, or two of
        // them would share an index.
        index = type == previousType ? index + 1 : 0;
        previousType = type;
        auto* trackView = new TrackView(QRectF(0, 0, m_timelineView->width(), trackOrClipHeightByTrackType(type)),
                                        type, index, m_timelineView);
        trackViews << trackView;
        const auto& clips = track->getAllClips();
        QList<ClipView*> ofTrack;
        // Views are created from the last clip to the first, so an earlier clip lies above a later
        // one where they overlap, while prepending keeps the list in clip order.
        for (qsizetype i = clips.size() - 1; i >= 0; --i) {
            ofTrack.prepend(createClipView(clips.at(i), int(i), type, index, trackView));
        }
        clipViews << ofTrack;
    }
    m_timelineView->setArrTrackViews(trackViews);
    if (!clipViews.isEmpty()) {
        m_timelineView->setArrClipViews(clipViews);
    }
    m_timelineView->flushViews();
    if (m_playerCtrl) {
        m_playerCtrl->updateTrimsInfo();
    }

    ClipView* focused = nullptr;
    for (ClipView* clip : clipViews) {
        // The strict comparison keeps the first view found when two start at the same pixel.
        if (clip->focus() && (!focused || TimelineFrames::frameOf(clip).x() < TimelineFrames::frameOf(focused).x())) {
            focused = clip;
        }
    }
    restoreTopDistance(topDistance);

    const int64_t length = m_timeline.timelineLength();
    // An edit can shorten the timeline; a playhead beyond the new end is brought back to it before
    // the seek below.
    if (m_playheadTime > length) {
        vernierCurrrentTime(length, timeToPixel(length));
        m_scaleView->setCurrentTime(length);
    }
    seekPlayerToPosition(m_playheadTime, false);
    m_isChanged = true;

    if (!focused && !clipViews.isEmpty()) {
        ClipView* first = clipViews.first();
        const bool playing = isPlayerPlaying();
        setFocusView(first);
        if (const auto clip = clipOfView(first)) {
            seekPlayerToPosition(clip->position(), playing);
        }
        return first;
    }
    return focused;
}

void TimelineViewController::reloadOnlyClipsFromTimeline()
{
    // A lighter rebuild for the start of a move: the track views stay, and neither the selection,
    // the playhead nor the preview is touched.
    m_timelineView->setArrClipViews({});
    m_rangeAnchor = nullptr;
    QList<ClipView*> clipViews;
    for (TrackView* trackView : m_timelineView->arrTrackViews()) {
        const CommonTimeline::ClipList* clips =
            m_timeline.allClipByTrackType(trackView->trackType(), trackView->trackIndex());
        if (!clips) {
            continue;
        }
        QList<ClipView*> ofTrack;
        for (qsizetype i = clips->size() - 1; i >= 0; --i) {
            ofTrack.prepend(createClipView(clips->at(i), int(i), trackView->trackType(), trackView->trackIndex(),
                                           trackView));
        }
        clipViews << ofTrack;
    }
    m_timelineView->setArrClipViews(clipViews);
    for (ClipView* clip : clipViews) {
        // A child added to a parent that is already visible stays hidden until it is shown.
        clip->show();
    }
}

void TimelineViewController::calcAndChangeTimelineViewWidth()
{
    const int w = m_scrollArea->width();
    const int h = m_scrollArea->height();
    const int margin = w / 10;
    // Leaves a tenth of the visible width free after the last clip, and fills the area when the
    // timeline is short. At 900 visible pixels, 2000 pixels of clips give 2090, while 300 give
    // 900.
    const int width = std::max({timeToPixel(m_timeline.timelineLength()) + margin, margin, w});
    m_timelineView->setMinHeight(std::max(0, h - kScrollerHeight));
    const int height = std::max(m_timelineView->minHeight(), m_timelineView->caluTimelineHeightWithTrackViews());
    m_timelineView->resize(width, height);
    // The ruler is wider by its two margins, which gives both areas the same scrolling distance.
    m_scaleView->resize(width + 2 * m_scaleView->leftOrRightMargin(), m_scaleView->height());
    m_scaleView->update();
}

ClipView* TimelineViewController::createClipView(const std::shared_ptr<CommonClip>& clip, int clipIndex,
                                                 int64_t trackType, int trackIndex, TrackView* track)
{
    auto* view = new ClipView(track);
    view->setDelegate(this);
    view->setFocus(clip->focus());
    view->setClipType(clip->clipType());
    // These three values are how clipOfView finds the clip again. They are positions in the
    // model's lists, so the views have to be rebuilt when clips are added, removed or reordered.
    // The track type must also be set before applyClipFrame, which takes the height from it.
    view->setTrackType(trackType);
    view->setClipIndex(clipIndex);
    view->setPiptrackIndex(trackIndex);
    view->setImgThumb(clip->image());
    view->setStartPos(clip->position());
    view->setEndPos(clip->position() + clip->duration());
    view->setStrName(clip->name());
    applyClipFrame(view, clip);
    return view;
}

void TimelineViewController::applyClipFrame(ClipView* view, const std::shared_ptr<CommonClip>& clip)
{
    const int x = timeToPixel(clip->position());
    // The width is the difference of two converted edges, not a converted duration. A clip that
    // starts where this one ends then begins on the same pixel, without a gap or overlap from
    // rounding.
    const int width = timeToPixel(clip->position() + clip->duration()) - x;
    const QRectF frame(x, 0, width, trackOrClipHeightByTrackType(view->trackType()));
    TimelineFrames::setFrame(view, frame);
    // The trim limits are in pixels and depend on the zoom, so they are renewed along with the
    // frame.
    view->setMinLeftTrimPixel(timeToPixel(clip->minLeftTrim()));
    view->setMaxRigthTrimPixel(timeToPixel(clip->maxRightTrim()));
    view->setOrignRect(frame);
}

// ---- zoom

double TimelineViewController::timelineScaleValue() const
{
    // Scale runs opposite to zoom: zoom 0 is scale kMaxZoom, and zoom kMaxZoom is scale 0.
    // setTimelineScaleValue applies the same subtraction the other way.
    return kMaxZoom - m_scaleView->timeLineRuler().zoom();
}

void TimelineViewController::setTimelineScaleValue(double value)
{
    m_scaleView->changeZoom(kMaxZoom - value);
}

namespace {

// The zoom at which `ms` fills `pixels`. A span too long for the least detailed band takes that
// band (780), so a long item can still be seen whole; a span too short for every band keeps 0.
double fitZoom(int64_t ms, int pixels)
{
    const double found = TimelineRuler::findZoomWithTime(ms, pixels);
    // A negative result means that no zoom fits. Otherwise the fraction is dropped, 123.7 becoming
    // 123.
    if (found >= 0) {
        return std::trunc(found);
    }
    // Tells the two failures apart: if the span is still wider than the space at the largest zoom
    // value it is too long, otherwise it is too short.
    return TimelineRuler(TimelineRuler::kMaxZoom).timeToPixel(ms) > pixels ? TimelineRuler::kMaxZoom : 0.0;
}

} // namespace

void TimelineViewController::fitTimeline()
{
    const int64_t length = m_timeline.timelineLength();
    if (length <= 0) {
        return;
    }
    const double zoom = fitZoom(length, m_scrollArea->width());
    // The limit first: a fit never stays refused by the limit of an earlier fit.
    m_scaleView->setLimitMaxZoom(zoom);
    // The scale setter subtracts again, so the ruler is asked for exactly `zoom`.
    setTimelineScaleValue(kMaxZoom - zoom);
    setScrollValue(0);
}

void TimelineViewController::resetMaxZoomValue()
{
    const int64_t length = m_timeline.timelineLength();
    if (length <= 0) {
        return;
    }
    const double zoom = fitZoom(length, m_scrollArea->width());
    // Moves the limit without asking for a new zoom, unlike fitTimeline. The largest zoom
    // corresponds to the smallest scale, which is what the delegate receives.
    m_scaleView->setLimitMaxZoom(zoom);
    if (m_delegate) {
        m_delegate->timelineScaleMinValueChanged(kMaxZoom - zoom);
    }
}

void TimelineViewController::scaleZoomIsChange(QPointF vernierPosition, float visiblePosition)
{
    // The new width comes first, so the scroller's range already suits the scroll position set
    // below.
    calcAndChangeTimelineViewWidth();
    m_timelineView->sortTrackViewsFrameSize();
    // The views are kept and just get new frames, so selection and indexes survive a zoom.
    for (ClipView* view : m_timelineView->arrClipViews()) {
        if (const auto clip = clipOfView(view)) {
            applyClipFrame(view, clip);
        }
    }
    SeekTimePositionView* line = m_timelineView->seekPositionView();
    const QRectF frame = TimelineFrames::frameOf(line);
    TimelineFrames::setFrame(line, QRectF(vernierPosition.x() - kPlayheadOffset, vernierPosition.y(), frame.width(),
                                          frame.height()));
    if (visiblePosition > 0) {
        // Keeps the marker at the same place on screen: at 1200 in the timeline and 300 in the
        // visible part, the scroll position becomes 900. A position of 0 or less leaves the
        // scrolling alone.
        setScrollValue(int(vernierPosition.x() - visiblePosition));
    }
    if (m_delegate) {
        m_delegate->timelineScaleValueChanged();
    }
}

// ---- playhead and preview

void TimelineViewController::flushSeekPositionViewPositionWithTime(int64_t ms, int pixel)
{
    SeekTimePositionView* line = m_timelineView->seekPositionView();
    const QRectF frame = TimelineFrames::frameOf(line);
    // Moves the marker and the ruler's time, without storing the playhead time or seeking. That
    // lets the player's own progress reports use it.
    TimelineFrames::setFrame(line, QRectF(pixel - kPlayheadOffset, frame.y(), frame.width(), frame.height()));
    m_timelineView->update();
    m_scaleView->setCurrentTime(ms);
    m_scaleView->update();
    const auto selected = m_timeline.selectedClip();
    // A split must leave at least one frame on both sides. For a focused clip from 1000 to 5000,
    // the playhead has to lie between 1000 plus a frame and 5000 minus a frame, both included.
    m_splitEnabled = selected && selected->focus() && selected->position() + TimelineTime::kFrameMs <= ms &&
                     ms <= selected->position() + selected->duration() - TimelineTime::kFrameMs;
    if (m_delegate) {
        m_delegate->timelineUpdateSplitEnabled(m_splitEnabled);
    }
}

void TimelineViewController::playerChangedProgressTime(double seconds)
{
    // While the user drags the marker, progress reports would pull it away from the pointer.
    if (!m_view || !m_view->isVisible() || m_scaleView->isMouseDraggingVernier()) {
        return;
    }
    // Fractions of a millisecond are dropped: 1.2345 s becomes 1234.
    const auto ms = int64_t(std::trunc(seconds * 1000.0));
    // Not vernierCurrrentTime, which would seek the player with playback off in answer to its own
    // report.
    flushSeekPositionViewPositionWithTime(ms, timeToPixel(ms));
    m_playheadTime = ms;
    const int x = int(TimelineFrames::frameOf(m_timelineView->seekPositionView()).x()) + kPlayheadOffset;
    const int left = scrollValue();
    const int visibleWidth = m_scrollArea->viewport()->width();
    if (x < left || x > left + visibleWidth) {
        // Once the marker leaves the visible part it is brought back to the middle: at 900 with
        // 800 visible pixels, the scroll position becomes 500. Near the ends the scroller's range
        // limits this.
        setScrollValue(x - visibleWidth / 2);
    }
}

void TimelineViewController::seekPlayerToPosition(int64_t ms, bool isPlay)
{
    // The player counts in seconds, the timeline in milliseconds. Without a player, as after
    // clearOnExit, seeking does nothing.
    if (m_playerCtrl) {
        m_playerCtrl->seek(double(ms) / 1000.0, isPlay);
    }
}

bool TimelineViewController::isPlayerPlaying() const
{
    return m_playerCtrl && m_playerCtrl->isPlay();
}

void TimelineViewController::pausePlayerIfPlaying()
{
    // playOrPause is a toggle, so calling it unchecked would start a paused player.
    if (isPlayerPlaying()) {
        m_playerCtrl->playOrPause();
    }
}

// ---- edits from the trim window

void TimelineViewController::splitFocusClips()
{
    pausePlayerIfPlaying();
    // Splits at the stored playhead time, which is why whatever moves the marker has to keep
    // m_playheadTime current. The views are not rebuilt by this method itself.
    m_timeline.splitFocusClipsAtPosition(m_playheadTime, false);
    m_isChanged = true;
}

void TimelineViewController::deleteFocusClips()
{
    pausePlayerIfPlaying();
    m_timeline.deleteFocusClips();
    // Read after the deletion, so the playhead is held against the new, possibly shorter length.
    const int64_t length = m_timeline.timelineLength();
    if (m_playheadTime > length) {
        m_scaleView->setCurrentTime(length);
        vernierCurrrentTime(length, timeToPixel(length));
    }
    m_timelineView->setFocus(Qt::OtherFocusReason);
    m_isChanged = true;
}

void TimelineViewController::commonTimelineDataChanged(bool needPlay)
{
    IM_Logger::share().logDebug("%s Enter", __func__);
    // No rebuild happens here; observers of the notification get needPlay and react on their own.
    NotificationCenter::defaultCenter().postNotificationOnMainThread(kTimelineViewDidChangedNotification, {},
                                                                     {{kTimelineNeedPlayKey, needPlay}});
}

// ---- exit

void TimelineViewController::clearOnExit()
{
    IM_Logger::share().logDebug("%s Enter", __func__);
    if (m_observing) {
        NotificationCenter::defaultCenter().removeObserver(this);
        m_observing = false;
    }
    // The player is let go, not deleted. Later seeks and play checks test for null and then do
    // nothing.
    m_playerCtrl = nullptr;
    {
        // The drawing code changes this list under the same lock.
        std::lock_guard guard(m_drawLaterLock);
        m_drawLaterViews.clear();
    }
    // Deleting null has no effect, so a second run passes through here unharmed.
    delete m_drawLaterTimer;
    m_drawLaterTimer = nullptr;
    m_thumbnailWaitingView = nullptr;
    IM_Logger::share().logDebug("%s Leave", __func__);
}

bool TimelineViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == m_view) {
            layoutRoot();
        } else if (watched == m_scrollArea) {
            // The resize can shift the vertical position, so it is saved and put back around the
            // new layout.
            const int topDistance = visibleTopDistance();
            calcAndChangeTimelineViewWidth();
            m_timelineView->sortTrackViewsFrameWithTimelineViewSize();
            restoreTopDistance(topDistance);
        }
    }
    // The event is passed on, so the watched widgets still handle their own resize.
    return QObject::eventFilter(watched, event);
}

// ---- tiles

std::shared_ptr<CommonClip> TimelineViewController::clipOfView(const ClipView* view) const
{
    if (!view) {
        return nullptr;
    }
    // Looks the clip up by position at the moment of the call. A view made before a change to the
    // model may therefore get null, or whichever clip now holds that position.
    const CommonTimeline::ClipList* clips = m_timeline.allClipByTrackType(view->trackType(), view->piptrackIndex());
    // The model can have fewer clips than there are views, for example once a move has taken the
    // focused clips out.
    if (!clips || view->clipIndex() < 0 || view->clipIndex() >= clips->size()) {
        return nullptr;
    }
    return clips->at(view->clipIndex());
}

void TimelineViewController::releaseWaitingIfHidden()
{
    ClipView* waiting = m_thumbnailWaitingView;
    if (!waiting) {
        return;
    }
    // A view scrolled out of sight, without a window or hidden no longer needs its decoding. The
    // cast gives null when the clip is gone or is not a video, and then the view is just
    // forgotten.
    if (TimelineFrames::visibleRectOf(waiting).isEmpty() || !waiting->window() || !waiting->isVisible()) {
        if (auto clip = std::dynamic_pointer_cast<VideoClip>(clipOfView(waiting))) {
            clip->UninitThumbDecode();
        }
        m_thumbnailWaitingView = nullptr;
    }
}

QSizeF TimelineViewController::drawVideoClipView(ClipView* view, QPainter& painter, const QRectF& rect,
                                                 QSizeF thumbImageSize)
{
    // Paints from left to right with the thumbnails at hand, then covers the remainder with a
    // repeated picture. Returns the tile size used, or the given size when the view has no video
    // clip.
    const auto clip = std::dynamic_pointer_cast<VideoClip>(clipOfView(view));
    if (!clip) {
        return thumbImageSize;
    }
    int left = int(rect.x());
    int right = int(rect.x() + rect.width());
    if (view->focus()) {
        left = std::max(left, kFocusedStripInset);
        right = std::min(right, view->width() - kFocusedStripInset);
    }
    QSize tile = clip->thumbnailRealSize(thumbImageSize.toSize());
    const int tileWidth = std::max(1, tile.width());
    int x = left;
    if (view->focus()) {
        // Starts on the tile grid, which begins at the inset, so a partial repaint puts tiles
        // where a full one does. With an inset of 8, tiles of 40 and left at 100, the remainder of
        // 92 is 12 and drawing starts at 88, two tiles after 8.
        x = left - ((left - kFocusedStripInset) % tileWidth);
    }
    releaseWaitingIfHidden();

    const int bottom = int(rect.y() + rect.height());
    QImage last;
    while (x < right) {
        if (x + tileWidth <= left) {
            x += tileWidth;
            continue;
        }
        // The pixel's time counts from the clip's visible start, so the trimmed part of the source
        // is added.
        const int64_t at = clip->trimBeginTime() + pixelToModeTime(x);
        QSize size = tile;
        const auto range = int32_t(thumbnailSearchRangeMs(tileWidth));
        QImage image = clip->thumbnailOfTime(int32_t(at), &size, range, false);
        if (image.isNull()) {
            // One view waits at a time, so a missing thumbnail is requested by the first view that
            // lacks it. The others try again when thumbnailDataChanged clears the wait and
            // repaints.
            if (!m_thumbnailWaitingView) {
                size = tile;
                clip->thumbnailOfTime(int32_t(at), &size, range, true);
                m_thumbnailWaitingView = view;
            }
            break;
        }
        const int w = std::min(right - x, tileWidth);
        painter.drawImage(QRect(x, bottom - image.height(), w, tile.height()), image, QRect(0, 0, w, tile.height()));
        last = image;
        // Advances by at least one pixel, so the loop comes to an end.
        x += std::max(1, image.width());
    }
    const QImage fill = last.isNull() ? clip->image() : last;
    if (!fill.isNull()) {
        // Cuts a tile out of the middle of the picture: from one 100 wide, a tile of 40 starts at
        // 30. A smaller picture is used whole.
        const QRect middle(std::max(0, (fill.width() - tileWidth) / 2), std::max(0, (fill.height() - tile.height()) / 2),
                           std::min(fill.width(), tileWidth), std::min(fill.height(), tile.height()));
        for (; x < right; x += tileWidth) {
            // The last tile is cut at the right edge: with 20 pixels left, a tile of 40 is drawn
            // 20 wide.
            const int w = std::min(right - x, middle.width());
            painter.drawImage(QRect(x, bottom - middle.height(), w, middle.height()), fill,
                              QRect(middle.x(), middle.y(), w, middle.height()));
        }
    }
    return QSizeF(tile);
}

int64_t TimelineViewController::thumbnailSearchRangeMs(int tileWidth) const
{
    // Half the time a tile covers, but no less than a frame: a tile spanning 4000 ms searches
    // 2000.
    return std::max(TimelineTime::kFrameMs, m_scaleView->timeLineRuler().pixelToTime(tileWidth) / 2);
}

void TimelineViewController::thumbnailDataChanged()
{
    if (m_thumbnailWaitingView) {
        // Comes before the pointer is cleared, because it needs the view to end the decoding of a
        // hidden clip. Clearing it then lets the next paint ask for another thumbnail.
        releaseWaitingIfHidden();
        m_thumbnailWaitingView = nullptr;
    }
    m_timelineView->update();
    for (ClipView* clip : m_timelineView->arrClipViews()) {
        clip->update();
    }
}

// ---- waveform

void TimelineViewController::drawAudioClipView(ClipView* view, QPainter& painter, const QRectF& rect)
{
    const auto clip = std::dynamic_pointer_cast<AudioClip>(clipOfView(view));
    if (!clip) {
        return;
    }
    const int64_t begin = clip->trimBeginTime();
    // Samples are requested from the start of the source, so the end of the visible part is moved
    // by the trimmed time.
    const int64_t end = pixelToModeTime(int(rect.x() + rect.width())) + begin;
    const QList<int> samples = clip->audioSampleDataFromStartTime(0, int32_t(end));
    if (samples.isEmpty()) {
        // Nothing is drawn yet; the view is listed for another try. removeDisplayedView takes it
        // off the list once samples arrive.
        addNeedDisplayLaterView(view);
        return;
    }
    removeDisplayedView(view);
    const int64_t count = samples.size();
    // The time one sample stands for: 500 samples over 10000 ms give 20 ms each. At least 1,
    // because it is used as a divisor below.
    const int64_t m = std::max<int64_t>(1, end / count);
    const int64_t twoPixels = m_scaleView->timeLineRuler().pixelToTime(2);
    const int pixelsPerSample = timeToPixel(m);
    const int64_t step = std::max(m, twoPixels);
    // Samples closer together than two pixels are joined: at 20 ms per sample and 100 ms per two
    // pixels, five samples form one point.
    const int64_t group = std::max<int64_t>(1, step / m);
    const int span = int(rect.height() - 8);
    // Maps 0 to 255 onto the height less 4 pixels at the top and bottom. In a height of 58 the
    // span is 50, so 255 lies 54 above the bottom and 0 lies 4 above it.
    auto yOf = [&](int v) { return rect.y() + rect.height() - (v * span / 255 + 4); };
    const double y0 = rect.y() + rect.height() - 4;
    const double startX = int(rect.x()) + 0.5;
    QPainterPath path(QPointF(startX, y0));
    double previousX = startX;
    const int64_t firstTime = pixelToModeTime(int(rect.x()));
    int lastValue = 0;
    for (int64_t i = 0; i < count; i += group) {
        // From source time back to time within the clip; groups before the painted part are
        // skipped.
        const int64_t time = i * m - begin;
        if (time < firstTime) {
            continue;
        }
        // The loudest sample stands for its group, so short peaks stay visible when zoomed out.
        int peak = 0;
        for (int64_t j = i; j < std::min(count, i + group); ++j) {
            peak = std::max(peak, samples.at(j));
        }
        path.lineTo(previousX, yOf(peak));
        lastValue = peak;
        previousX = timeToPixel(time);
    }
    const int right = int(rect.x() + rect.width());
    // At least one pixel, so the loop that carries the curve to the right edge ends.
    const int stepPixels = twoPixels > m ? 2 : std::max(1, pixelsPerSample);
    for (double x = previousX; x < right; x += stepPixels) {
        const int v = samples.at(int((m * int64_t(x)) % count));
        path.lineTo(x, yOf(v));
        lastValue = v;
    }
    // Runs down to the base line and back to the start, closing the shape so that the brush fills
    // it.
    path.lineTo(rect.x() + rect.width(), yOf(lastValue));
    path.lineTo(rect.x() + rect.width(), y0);
    path.lineTo(startX, y0);
    QColor colour;
    colour.setRgbF(83 / 255.0, 104 / 255.0, 119 / 255.0, 0.6);
    painter.save();
    painter.setPen(QPen(colour, 1.0));
    painter.setBrush(colour);
    painter.drawPath(path);
    painter.restore();
}

// A waveform not decoded yet is drawn again every 2 s until it is there; adding a view while the
// timer runs does not fire it, or every draw would ask for the next one at once.
void TimelineViewController::addNeedDisplayLaterView(ClipView* view)
{
    std::lock_guard guard(m_drawLaterLock);
    // A view is listed once, however often it is painted while its samples are missing.
    if (!m_drawLaterViews.contains(view)) {
        m_drawLaterViews << view;
    }
    if (!m_drawLaterTimer) {
        m_drawLaterTimer = new QTimer(this);
        m_drawLaterTimer->setInterval(kDrawLaterIntervalMs);
        connect(m_drawLaterTimer, &QTimer::timeout, this, &TimelineViewController::drawLaterTick);
        m_drawLaterTimer->start();
    }
}

void TimelineViewController::removeDisplayedView(ClipView* view)
{
    std::lock_guard guard(m_drawLaterLock);
    const QList<ClipView*> current = m_timelineView->arrClipViews();
    // Besides the given view, this drops deleted ones, whose QPointer has become null, and those
    // no longer on the timeline.
    m_drawLaterViews.removeIf(
        [&](const QPointer<ClipView>& listed) { return !listed || listed == view || !current.contains(listed); });
    if (m_drawLaterViews.isEmpty() && m_drawLaterTimer) {
        m_drawLaterTimer->stop();
        // This can run inside the timer's own timeout, through drawLaterTick, where deleting it
        // directly would destroy the sender of the signal in progress. The null pointer lets the
        // next missing waveform start a new timer.
        m_drawLaterTimer->deleteLater();
        m_drawLaterTimer = nullptr;
    }
}

void TimelineViewController::pruneDrawLater()
{
    // Null matches no living view, so just the vanished ones go, and the timer with them when none
    // remain.
    removeDisplayedView(nullptr);
}

void TimelineViewController::drawLaterTick()
{
    // Done before the lock is taken, since pruning takes the same lock itself.
    pruneDrawLater();
    std::lock_guard guard(m_drawLaterLock);
    for (const auto& view : m_drawLaterViews) {
        if (view) {
            // update() merely schedules a paint, so drawAudioClipView does not change the list
            // while it is being walked.
            view->update();
        }
    }
}
