#pragma once

#include "MainModule/LoadCamDevice/MTPlayerEngine.h"
#include "MainModule/LoadCamDevice/PlaySliderBarDelegate.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class IM_MediaItem;
class ImageBackgroundView;
class MTPlaySliderBar;
class MTPlayerView;
class MTPlayerViewControllerDelegate;
class QLabel;
class QToolButton;

inline const QString kMTPlayerZeroTime = QStringLiteral("00:00:00");

// Plays one camcorder or device clip at a time inside another window: a transport bar (previous,
// five seconds back, play/pause, five seconds forward, next), a seek slider with elapsed and
// remaining time, a close button and a loading spinner. After a clip ends the next one of the
// list plays; `close` ends for good and tells the delegate. GUI thread, except
// `loadMediaWithPath`.
class MTPlayerViewController : public QObject, public MTPlayerEngine::Listener, public PlaySliderBarDelegate {
    Q_OBJECT
public:
    // `engine` null: Lumivar's player.
    explicit MTPlayerViewController(std::unique_ptr<MTPlayerEngine> engine = nullptr, QObject* parent = nullptr);
    ~MTPlayerViewController() override;

    // The controller's view; the caller puts it where the player shows (it is not parented).
    MTPlayerView* view() const { return m_view; }
    // Not owned; clear it before it goes.
    void setDelegate(MTPlayerViewControllerDelegate* delegate) { m_delegate = delegate; }

    void setMediaItems(const QList<std::shared_ptr<IM_MediaItem>>& items) { m_items = items; }
    // Stops the clip playing now and plays `item` (null plays nothing).
    void playMediaItem(const std::shared_ptr<IM_MediaItem>& item);
    // A media item for the file at `path`, or null. Any thread: it touches no view.
    static std::shared_ptr<IM_MediaItem> loadMediaWithPath(const QString& path);
    void startLoading();
    void stopLoading();
    void close();

    // Actions of the transport bar.
    void clickPlayOrPauseBtn();
    void playPrevMeida();
    void playNextMedia();
    void clickForwardFrameBtn();
    void clickPriviousFrameBtn();

    bool isLoading() const { return m_loading; }
    std::shared_ptr<IM_MediaItem> currentItem() const { return m_currentItem; }
    QString elapsedText() const;
    QString remainingText() const;
    MTPlaySliderBar* slider() const { return m_slider; }
    QWidget* transportBar() const;
    bool transportEnabled() const;

    // MTPlayerEngine::Listener
    void playerDidStartPlay() override;
    void playerDidChangedProgress() override;
    void playerDidStop() override;
    void playerViewDidRecreate() override;
    // PlaySliderBarDelegate
    void playSliderBarDidStartDragging(PlaySliderBar* slider) override;
    void playSliderBarDidStopDragging(PlaySliderBar* slider) override;
    void playSliderBarDidChangeValue(PlaySliderBar* slider, float value) override;

private:
    void buildControls();
    void resetData();
    void loadMediaItem(const std::shared_ptr<IM_MediaItem>& item);
    void syncTime();
    void syncPlayButton();
    void syncOtherButtons();
    // The common start of a step to the previous or next clip; false when none may be taken.
    bool beginStep();
    void seekBy(double seconds);
    void endPlayback();

    std::unique_ptr<MTPlayerEngine> m_player;
    QPointer<MTPlayerView> m_view;
    ImageBackgroundView* m_transportBar = nullptr;
    QToolButton* m_closeButton = nullptr;
    QToolButton* m_playButton = nullptr;
    QToolButton* m_nextButton = nullptr;
    QToolButton* m_prevButton = nullptr;
    QToolButton* m_forwardButton = nullptr;
    QToolButton* m_backwardButton = nullptr;
    MTPlaySliderBar* m_slider = nullptr;
    QLabel* m_elapsedLabel = nullptr;
    QLabel* m_remainingLabel = nullptr;
    QList<std::shared_ptr<IM_MediaItem>> m_items;
    std::shared_ptr<IM_MediaItem> m_currentItem;
    bool m_loading = false;
    bool m_playNext = true;
    bool m_pausedForSeek = false;
    MTPlayerViewControllerDelegate* m_delegate = nullptr;
};
