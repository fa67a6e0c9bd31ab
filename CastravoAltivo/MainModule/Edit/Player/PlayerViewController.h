#pragma once

#include "Foundation/CocoaControl/Control/CustomSliderBarDelegate.h"
#include "Foundation/CocoaControl/View/EditBackgroundViewDelegate.h"
#include "MainModule/Edit/Player/PlayerBackgroundViewDelegate.h"

#include "Lumivar/Widgets/IM_PlayerDelegate.h"
#include "Lumivar/Widgets/IM_PlayerLoadDelegate.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>

class BackgroundView;
class EditBackgroundView;
class IM_EffectPlayer;
class IM_MediaItem;
class MusicCoverImageView;
class PlayerBackgroundView;
class PlayerProgressView;
class PlayerViewControllerDelegate;
class QVHoverButton;
class QWidget;

// The preview of the trim and edit windows over one effect player (it decodes nothing itself).
// Edit mode shows the original picture beside the edited one, with play, previous item and next
// item under it; trim mode shows the edited picture only, the kept sections played joined, with
// play and the frame steps. The control bar floats over the bottom of the output host, as wide as
// the picture; the output view can go full screen, with a second bar shown on pointer moves.
// Times are seconds in the player's current mode; the sliders work in whole milliseconds.
// GUI thread; the player's reports arrive from the event loop.
class PlayerViewController : public QObject,
                             public IM_PlayerDelegate,
                             public IM_PlayerLoadDelegate,
                             public CustomSliderBarDelegate,
                             public PlayerBackgroundViewDelegate,
                             public EditBackgroundViewDelegate {
    Q_OBJECT
public:
    static constexpr uint64_t kDefaultOptionHeight = 40;
    static constexpr int kFullScreenBarHideMs = 5000;

    explicit PlayerViewController(QObject* parent = nullptr);
    ~PlayerViewController() override;

    // The root widget (owned by this controller until the caller gives it a parent).
    QWidget* view() const { return m_view; }

    // Builds the preview once: a second call is refused with a log line.
    void initPlayerWithOptionHeight(uint64_t height, bool trim);
    void resetMediaItem(const std::shared_ptr<IM_MediaItem>& item);
    void resetMediaItemArray(const QList<std::shared_ptr<IM_MediaItem>>& items);
    void updateTrimsInfo();
    void updateCoverImgViewInfo();
    void resetOptionWindowAndTrackRect();

    void playOrPause();
    void stop();
    void stopAndClear();
    void backFrame();
    void nextFrame();
    void seek(double seconds, bool autoPlay);
    double length() const;
    void fullScreen();
    void exitFullScreen();
    // The path written, or empty when no picture was written.
    QString snapshot();
    // Space plays or pauses and the arrows step a frame anywhere in `window` (except in a field,
    // which claims its editing keys first), while `enabled` answers true.
    void addKeyShortcuts(QWidget* window, std::function<bool()> enabled);

    bool isPlay() const;
    bool isStop() const;
    bool isPause() const;
    bool isFullScreen() const;
    bool isBurn() const;
    bool isTrimMode() const { return m_trimMode; }
    bool isLoading() const { return m_loading; }
    std::shared_ptr<IM_MediaItem> mediaItem() const { return m_mediaItem; }
    QList<std::shared_ptr<IM_MediaItem>> mediaItemArray() const { return m_mediaItemArray; }
    IM_EffectPlayer* effectPlayer() const { return m_effectPlayer; }
    EditBackgroundView* sourcePlayerView() const { return m_sourceView; }
    EditBackgroundView* effectPlayerView() const { return m_outputHost; }
    PlayerBackgroundView* outputView() const { return m_outputView; }
    PlayerViewControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(PlayerViewControllerDelegate* delegate) { m_delegate = delegate; }

    // Parts of the bars, for the embedding windows and tests.
    EditBackgroundView* controlBarView() const { return m_controlBar; }
    BackgroundView* fullScreenBarView() const { return m_fullBar; }
    QWidget* fullScreenWindow() const { return m_fullScreenWindow; }
    PlayerProgressView* progressBar() const { return m_progressBar; }
    PlayerProgressView* fullProgressBar() const { return m_fullProgressBar; }
    QVHoverButton* playButton() const { return m_playBtn; }
    QVHoverButton* previousButton() const { return m_previousBtn; }
    QVHoverButton* nextButton() const { return m_nextBtn; }
    QVHoverButton* previousFrameButton() const { return m_previousFrameBtn; }
    QVHoverButton* nextFrameButton() const { return m_nextFrameBtn; }
    QVHoverButton* fullScreenButton() const { return m_fullScreenBtn; }
    QVHoverButton* snapshotButton() const { return m_snapshotBtn; }
    MusicCoverImageView* coverView() const { return m_coverView; }
    bool isFrameStepped() const { return m_frameStepped; }
    bool isPausedForDrag() const { return m_pausedForDrag; }

    // The cover picture of an item without video: `picture` unless its size is outside 150-300
    // by 120-240, then scaled to exactly 120 × 120; null stays null.
    static QImage coverPicture(const QImage& picture);

    // IM_PlayerDelegate, IM_PlayerLoadDelegate
    void playerDidStartPlay(IM_Player* player) override;
    void playerDidChangedProgress(IM_Player* player) override;
    void playerDidStop(IM_Player* player) override;
    void playerDidLoadFile(IM_Player* player, const QString& error) override;
    // CustomSliderBarDelegate
    void CustomSliderBarChangePosValue(CustomSliderBar* bar, int64_t pos) override;
    void CustomSliderBarDragStateChanged(CustomSliderBar* bar, bool dragging, int64_t pos) override;
    // PlayerBackgroundViewDelegate
    void playerFullScreenChange() override;
    void showFullScreenControllerView() override;
    bool backgroundViewWillExitFullScreenToPausePlayer() override;
    void backgroundViewToResumePlayerAfterExitFullScreenMode() override;
    // Previous and next item (also the arrow keys of the output view); always taken.
    bool back() override;
    bool next() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildViews();
    void layoutRoot();
    void layoutOutputHost();
    void layoutControlBar();
    void layoutFullScreenBar();
    void placeControlBar();
    void updateButtons();
    void setItemStepEnabled(bool enabled);
    void showPosition(double seconds);
    double currentPosition() const;
    void frameSeek(bool forward);
    void switchToItem(int index);

    QPointer<QWidget> m_view;
    EditBackgroundView* m_sourceView = nullptr;
    EditBackgroundView* m_outputHost = nullptr;
    PlayerBackgroundView* m_outputView = nullptr;
    EditBackgroundView* m_controlBar = nullptr;
    BackgroundView* m_fullBar = nullptr;
    QVHoverButton* m_playBtn = nullptr;
    QVHoverButton* m_previousBtn = nullptr;
    QVHoverButton* m_nextBtn = nullptr;
    QVHoverButton* m_previousFrameBtn = nullptr;
    QVHoverButton* m_nextFrameBtn = nullptr;
    QVHoverButton* m_snapshotBtn = nullptr;
    QVHoverButton* m_fullScreenBtn = nullptr;
    QVHoverButton* m_fullPlayBtn = nullptr;
    QVHoverButton* m_fullPreviousBtn = nullptr;
    QVHoverButton* m_fullNextBtn = nullptr;
    QVHoverButton* m_fullPreviousFrameBtn = nullptr;
    QVHoverButton* m_fullNextFrameBtn = nullptr;
    QVHoverButton* m_exitFullScreenBtn = nullptr;
    PlayerProgressView* m_progressBar = nullptr;
    PlayerProgressView* m_fullProgressBar = nullptr;
    QPointer<QWidget> m_fullScreenWindow;
    QTimer m_fullBarHide;

    uint64_t m_optionHeight = kDefaultOptionHeight;
    PlayerViewControllerDelegate* m_delegate = nullptr;
    std::shared_ptr<IM_MediaItem> m_mediaItem;
    QList<std::shared_ptr<IM_MediaItem>> m_mediaItemArray;
    IM_EffectPlayer* m_effectPlayer = nullptr;
    MusicCoverImageView* m_coverView = nullptr;
    bool m_frameStepped = false;
    bool m_pausedForDrag = false;
    bool m_loading = false;
    bool m_barPlaced = false;
    bool m_trimMode = true;
};
