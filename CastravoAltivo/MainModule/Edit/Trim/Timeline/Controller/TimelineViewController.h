#pragma once

#include "MainModule/Edit/Player/PlayerViewController.h"
#include "MainModule/Edit/Trim/Timeline/Model/CommonTimeline.h"
#include "MainModule/Edit/Trim/Timeline/Model/CommonTimelineDelegate.h"
#include "MainModule/Edit/Trim/Timeline/View/ClipView.h"
#include "MainModule/Edit/Trim/Timeline/View/ClipViewDelegate.h"
#include "MainModule/Edit/Trim/Timeline/View/ScaleAndVernierViewDelegate.h"
#include "MainModule/Edit/Trim/Timeline/View/TimelineDeleteDelegate.h"
#include "MainModule/Edit/Trim/Timeline/View/TimelineViewDelegate.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <mutex>

class ClipView;
class CommonClip;
class CustomizeScroller;
class IM_MediaItem;
class QScrollArea;
class ScaleAndVernierView;
class TimelineView;
class TimelineViewControllerDelegate;
class TrackView;

inline const QString kTimelineViewDidChangedNotification = QStringLiteral("TimelineViewDidChangedNotification");
inline const QString kTimelineNeedPlayKey = QStringLiteral("NeedPlay");

// The trim window's timeline: the time scale with the playhead over a scrolled timeline view,
// one track view and one clip view per clip of its model, rebuilt after every edit. It keeps the
// playhead, the preview and the model in step, applies zooms, paints the clips' tiles and
// waveforms, and answers the views' gestures (select, trim, move, playhead) with the 40 ms grid
// and edge snapping. Times are timeline milliseconds of the joined sections. GUI thread; the
// rebuild holds the process-wide re-entrant lock "reloadDataFromTimeline".
class TimelineViewController : public QObject,
                               public TimelineViewDelegate,
                               public ClipViewDelegate,
                               public ScaleAndVernierViewDelegate,
                               public CommonTimelineDelegate,
                               public TimelineDeleteDelegate {
    Q_OBJECT
public:
    static constexpr int kMediaTrackHeight = 87;
    static constexpr int kOtherTrackHeight = 26;
    static constexpr int kScaleHeight = 30;
    static constexpr int kPlayheadOffset = 4;
    static constexpr int kDrawLaterIntervalMs = 2000;
    static constexpr double kMaxZoom = 780.0;

    explicit TimelineViewController(QObject* parent = nullptr);
    ~TimelineViewController() override;

    // The root widget (deleted with the controller unless the caller gives it a parent).
    QWidget* view() const { return m_view; }
    TimelineView* timelineView() const { return m_timelineView; }
    ScaleAndVernierView* scaleView() const { return m_scaleView; }
    QScrollArea* scrollView() const { return m_scrollArea; }

    void setDelegate(TimelineViewControllerDelegate* delegate) { m_delegate = delegate; }
    // Not owned; cleared by clearOnExit.
    void setPlayerCtrl(PlayerViewController* player) { m_playerCtrl = player; }
    PlayerViewController* playerCtrl() const { return m_playerCtrl; }
    CommonTimeline& timelineObj() { return m_timeline; }

    static int trackOrClipHeightByTrackType(int64_t trackType);

    void resetMediaItem(const std::shared_ptr<IM_MediaItem>& item);
    void fitTimeline();
    void resetMaxZoomValue();
    void splitFocusClips();
    void deleteFocusClips() override;
    // The focused clip view it settled on, or null.
    ClipView* reloadDataFromTimeline();
    void reloadOnlyClipsFromTimeline();
    double timelineScaleValue() const;
    void setTimelineScaleValue(double value);
    void playerChangedProgressTime(double seconds);
    void seekPlayerToPosition(int64_t ms, bool isPlay);
    void clearOnExit();
    bool isChanged() const { return m_isChanged; }
    int64_t playheadTime() const { return m_playheadTime; }
    bool isSplitEnabled() const { return m_splitEnabled; }

    // CommonTimelineDelegate
    void commonTimelineDataChanged(bool needPlay) override;

    // ClipViewDelegate: drawing.
    QSizeF drawVideoClipView(ClipView* view, QPainter& painter, const QRectF& rect, QSizeF thumbImageSize) override;
    void drawAudioClipView(ClipView* view, QPainter& painter, const QRectF& rect) override;
    void addNeedDisplayLaterView(ClipView* view);
    void removeDisplayedView(ClipView* view);
    bool hasDrawLaterTimer() const { return m_drawLaterTimer != nullptr; }
    ClipView* thumbnailWaitingView() const { return m_thumbnailWaitingView; }
    // How far from a tile's time a decoded picture may stand in for it: half a tile, at least a
    // frame, so that far tiles are decoded rather than filled with the first picture decoded.
    int64_t thumbnailSearchRangeMs(int tileWidth) const;

    // ScaleAndVernierViewDelegate.
    int minOffSetDistOfVernierMoving() override { return minMovingOffsetDistance(); }
    std::optional<int64_t> maxVernierPosition() override;
    void vernierCurrrentTime(int64_t ms, int vernierPosition) override;
    void scaleZoomIsChange(QPointF vernierPosition, float visiblePosition) override;

    // ---- gestures (TimelineViewController+Gestures.cpp)
    int64_t pixelToModeTime(int pixels) const;
    int timeToPixel(int64_t ms) override;
    int minTrimmingOffsetDistance() override;
    int minMovingOffsetDistance() override;
    int videoTrackLengthPixel() override;
    int64_t findTimeByPositionPixel(int pixel, int allowMinDist, const QList<ClipView*>* ignoreClipViews);
    int64_t timeOfClipView(ClipView* view, int pixel, const QList<ClipView*>* ignoreClipViews) override;
    std::optional<QList<ClipView*>> allClipViews() override;
    void setFocusView(ClipView* view) override;
    void setFocusFromClipView(ClipView* from, ClipView* to);
    void setViewNotResetPreFocusViews(ClipView* view, bool focus) override;
    void resetAllFocusClipViews() override;
    void clipViewsFocused(ClipView* view) override;
    void focusChangedToTimelineView() override;
    void clipViewTrimmingToSeekPlayer(int pixel) override;
    void clipViewTrimmingDidEnded(ClipView* view) override;
    void clipViewsMoving() override;
    void clipViewsMovingDidEnded() override;
    void timelineViewScrolled(const QRectF& proposedVisibleRect) override;
    void mouseMovedOnClipView(ClipView* view, const TimelineMouseEvent& event) override;
    std::shared_ptr<CommonClip> clipOfView(const ClipView* view) const;

    // Places the playhead at `ms` and `pixel` and decides whether Cut is allowed.
    void flushSeekPositionViewPositionWithTime(int64_t ms, int pixel);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void enterTimelineMode();
    void calcAndChangeTimelineViewWidth();
    ClipView* createClipView(const std::shared_ptr<CommonClip>& clip, int clipIndex, int64_t trackType,
                             int trackIndex, TrackView* track);
    void applyClipFrame(ClipView* view, const std::shared_ptr<CommonClip>& clip);
    void layoutRoot();
    void pausePlayerIfPlaying();
    bool isPlayerPlaying() const;
    void drawLaterTick();
    void pruneDrawLater();
    void thumbnailDataChanged();
    void releaseWaitingIfHidden();
    int scrollValue() const;
    void setScrollValue(int x);
    int visibleTopDistance() const;
    void restoreTopDistance(int distance);

    QPointer<QWidget> m_view;
    ScaleAndVernierView* m_scaleView = nullptr;
    QScrollArea* m_scaleArea = nullptr;
    QScrollArea* m_scrollArea = nullptr;
    CustomizeScroller* m_scroller = nullptr;
    TimelineView* m_timelineView = nullptr;

    CommonTimeline m_timeline;
    TimelineViewControllerDelegate* m_delegate = nullptr;
    QPointer<PlayerViewController> m_playerCtrl;
    int64_t m_playheadTime = 0;
    QPointer<ClipView> m_rangeAnchor;
    bool m_isMoving = false;
    bool m_isChanged = false;
    bool m_splitEnabled = false;
    bool m_observing = false;
    QPointer<ClipView> m_thumbnailWaitingView;
    std::mutex m_drawLaterLock;
    QList<QPointer<ClipView>> m_drawLaterViews;
    QTimer* m_drawLaterTimer = nullptr;
};
