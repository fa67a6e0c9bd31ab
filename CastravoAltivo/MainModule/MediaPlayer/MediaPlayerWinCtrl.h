#pragma once

#include "Lumivar/Widgets/IM_PlayerDelegate.h"
#include "Lumivar/Widgets/QVUltraPlayerDelegate.h"
#include "MainModule/Convert/Convertering/IMediaPlayerWindow.h"
#include "MainModule/MediaPlayer/View/MediaPlayerListView.h"
#include "MainModule/MediaPlayer/View/MediaPlayerListViewDataSource.h"
#include "MainModule/MediaPlayer/View/MediaPlayerProgressIndicator.h"
#include "MainModule/ToolBox/VideoCompress/ICompressPreviewer.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <tuple>
#include <utility>

class IM_ConvertTask;
class IM_EffectPlayer;
class IM_MediaItem;
class MediaCastDevice;
class MediaPlayerBackgroundView;
class MediaPlayerControlBarView;
class MediaPlayerItem;
class MediaPlayerListDelegate;
class MediaPlayerListView;
class MediaPlayerStreamEngine;
class MediaPlayerVolumeSlider;
class PopupWindow;
class QEventLoop;
class QLabel;
class QSlider;
class QTimer;
class QVHoverButton;
class QWidget;
struct QVLoadingInfo;

// The stand-alone player window, one per process (shared()), made on first use and never released
// before quit. It plays a media item with its edits through the effect player, or a file through a
// stream player (local, or cast to a device, which nothing hands it here), steps through the list
// of whoever asked it to play (not owned), and runs the compression preview modally.
//
// GUI thread only. The players' reports reach it through the main queue (a report never runs
// inside the player call that caused it, and a reset never deletes a player in its own report);
// reports of a player the window has already replaced are dropped.
class MediaPlayerWinCtrl : public QObject,
                           public IMediaPlayerWindow,
                           public ICompressPreviewer,
                           public QVUltraPlayerDelegate,
                           public IM_PlayerDelegate,
                           public MediaPlayerListViewDataSource,
                           public MediaPlayerListViewDelegate,
                           public MediaPlayerProgressIndicatorDelegate {
    Q_OBJECT
public:
    using StreamEngineFactory = std::function<std::unique_ptr<MediaPlayerStreamEngine>()>;
    // A question box: message, title, default and other button; 1 default, 2 other.
    using QuestionBox =
        std::function<int(const QString& message, const QString& title, const QString& def, const QString& other)>;

    static constexpr int kBarHeight = 69;
    static constexpr int kStreamPlaying = 3;
    static constexpr int kStreamPaused = 4;
    static constexpr int kIdleHideSeconds = 5;
    // The player status values in which a cast may close without asking.
    static bool castMayCloseInStatus(int32_t status) { return status == 0 || status == 5 || status == 6; }

    static MediaPlayerWinCtrl& shared();
    // The window when it was made, else null (never makes it).
    static MediaPlayerWinCtrl* sharedIfMade();
    // Closes and forgets the shared window when it is shown.
    static void release();
    // Plays `item` in the shared window, whose previous and next step through `list`.
    static void playFromList(const std::shared_ptr<MediaPlayerItem>& item, MediaPlayerListDelegate* list);
    // A list that goes: the shared window, when made, stops stepping through it.
    static void forgetList(const MediaPlayerListDelegate* list);

    // A window of its own; tests hand in their stream player.
    explicit MediaPlayerWinCtrl(StreamEngineFactory streamEngines = {}, QObject* parent = nullptr);
    ~MediaPlayerWinCtrl() override;

    QWidget* window() const { return m_window; }

    // ---- entries
    void playItem(const std::shared_ptr<MediaPlayerItem>& item);
    void playMediaItemByMPlayer(const std::shared_ptr<IM_MediaItem>& item) override;
    void playItemWithDevice(const std::shared_ptr<MediaPlayerItem>& item, MediaCastDevice* device);
    void previewCompressItem(const std::shared_ptr<IM_MediaItem>& item, const QVariantMap& compressDic) override;

    // ---- setters
    void setListDelegate(MediaPlayerListDelegate* list) override { m_listDelegate = list; }
    MediaPlayerListDelegate* listDelegate() const override { return m_listDelegate; }
    void setPlayItem(const std::shared_ptr<MediaPlayerItem>& item) override { m_playItem = item; }
    std::shared_ptr<MediaPlayerItem> playItem() const { return m_playItem; }
    void setCurrentMediaItem(const std::shared_ptr<IM_MediaItem>& item);
    std::shared_ptr<IM_MediaItem> currentMediaItem() const { return m_currentMediaItem; }
    void setOriginVRMode(int32_t mode) override { m_originVRMode = mode; }
    int32_t originVRMode() const { return m_originVRMode; }
    void setCastPlayBtnHidden(bool hidden) override;
    bool castPlayBtnHidden() const { return m_castPlayBtnHidden; }
    void setPlayDevice(MediaCastDevice* device) { m_playDevice = device; }
    MediaCastDevice* playDevice() const { return m_playDevice; }

    void stop();
    void reset();
    void resetMPlayer();
    void stopMPlayer();
    void stopUltraPlayer();
    void setPlayButtonStateON(bool showPlay);
    bool playButtonShowsPlay() const { return m_playButtonShowsPlay; }

    // ---- actions
    void clickPlay();
    void clickPause();
    void clickNext();
    void clickPrevious();
    void clickMinVolume();
    void clickMaxVolume();
    void clickVolume();
    // The time slider's action with the event type (1 mouse down, 6 dragged).
    void clickProgress(int eventType);
    void clickFullscreen();
    void clickCastPlay() {}
    void clickSnapshot();
    void clickSubtitle();
    void clickAudio();
    void clickVideoMode();

    bool windowShouldClose();
    void windowWillClose();
    void windowDidResize();

    // ---- stream player reports (applied on the GUI thread)
    void mediaPlayDidStarted() override;
    void mediaPlayDidPause() override;
    void mediaPlayDidResume() override;
    void mediaPlayDidProgress(double seconds) override;
    void mediaPlayDidEnd() override;
    void mediaPlayDidFinishSeek(double seconds) override;
    void mediaInfoDidLoaded() override;
    void mediaPlayDidError(const QString& error) override;
    void mediaCastPlayDidStartConnecting() override;
    void mediaCastPlayDidConnected(MediaCastDevice* device) override;
    void mediaCastPlayDidDisConnected(int errorCode) override;
    void mediaCastPlayDidStartLoading() override;
    void mediaCastPlayDidStartBuffering() override;
    void mediaCastPlayDidStoped() override;
    void mediaCastPlayDidPaused() override;
    void mediaCastPlayDidEnded() override;
    void mediaCastPlayDidError(const QString& error) override;
    void mediaCastPlayDidProgress(double progress, double duration, int subtitleIndex) override;

    // ---- effect player reports (applied on the GUI thread)
    void playerDidStartPlay(IM_Player* player) override;
    void playerDidChangedProgress(IM_Player* player) override;
    void playerDidStop(IM_Player* player) override;
    void playerViewDidRecreate(IM_Player* player) override;

    // ---- slider delegate
    void progressIndicatorWillStartToDrag() override {}
    void progressIndicatorDidEndToDrag() override;

    // ---- loading
    void startLoadFile(const std::shared_ptr<MediaPlayerItem>& item);
    uint64_t pendingLoadRequest() const { return m_loadRequest; }

    // ---- menus and snapshots
    int numberOfRowsInListView(MediaPlayerListView* list) override;
    QString listViewObjectValueForRow(MediaPlayerListView* list, int row) override;
    void listViewItemDidClicked(MediaPlayerListView* list, int row) override;
    // The snapshot's path, or empty when none was written.
    QString snapShot();
    void setSnapOutputPath();
    void clickOpenSnapFolder(const QString& path);
    QStringList subtitleNames() const { return m_subtitleNames; }
    PopupWindow* popupWindow() const { return m_popupWindow; }
    MediaPlayerListView* menuList() const { return m_menuList; }
    MediaPlayerListView* castList() const { return m_castList; }
    MediaPlayerListView* subtitleList() const { return m_subtitleList; }
    MediaPlayerListView* audioList() const { return m_audioList; }
    MediaPlayerListView* snapshotList() const { return m_snapshotList; }

    // ---- full screen, keys and VR
    void windowDidEnterFullScreen();
    void windowDidExitFullScreen();
    void autoHideControllerTimer();
    void mouseMoved();
    void keyDown(int key);
    void mouseDragged(double deltaX, double deltaY);
    void scrollWheel(double deltaY);
    bool isFullScreen() const;
    bool isControlBarSlidDown() const { return m_barSlidDown; }
    QTimer* idleTimer() const { return m_idleTimer; }
    // Pretends the last input was `seconds` ago (tests).
    void setIdleSecondsForTest(double seconds);

    // ---- compression preview
    void startConverter(const std::shared_ptr<IM_MediaItem>& item, const QVariantMap& compressDic);
    bool cancelConverter();
    void flushTask();
    void becomePrepareState();
    void becomeFailedState();
    void becomeSuccessState();
    void removeMaskView();
    std::shared_ptr<IM_ConvertTask> convertTask() const { return m_convertTask; }
    QWidget* converterBox() const { return m_converterBox; }
    QString converterText() const;

    // ---- the rules of the protocols, for one place and for tests
    // Whether an effect progress report at `progress` moves a slider at `slider` (item `length`).
    static bool effectProgressShows(double progress, double slider, double length);
    // The turn of a VR drag by the event's deltas: (about x, about y, about z) in degrees.
    static std::tuple<double, double, double> vrDragAngles(double deltaX, double deltaY);
    // The VR scale after a scroll of `deltaY` at `scale`; the scale itself when nothing changes.
    static double vrScaleAfterScroll(double scale, double deltaY);
    // The volume after an arrow key (up or down) at `value` with the slider's `maximum`.
    static int volumeAfterKey(int value, bool up, int maximum);
    // The compression sample (trim begin, trim length) of a kept range.
    static std::pair<double, double> compressSampleRange(double trimBegin, double trimLength);

    // ---- state for tests and the window gallery
    bool isEffectPlayerMode() const { return m_effectPlayerMode; }
    bool isPreviewMode() const { return m_previewMode; }
    bool isSeeking() const { return m_seeking; }
    bool isDragging() const { return m_dragging; }
    bool isPausing() const { return m_pausing; }
    double pendingSeekTarget() const { return m_pendingSeekTarget; }
    int32_t statusBeforeSeek() const { return m_statusBeforeSeek; }
    bool hasPlayError() const { return m_hasPlayError; }
    IM_EffectPlayer* effectPlayer() const { return m_effectPlayer; }
    MediaPlayerStreamEngine* streamEngine() const { return m_streamEngine; }
    MediaPlayerBackgroundView* backgroundView() const { return m_backgroundView; }
    MediaPlayerControlBarView* controlBar() const { return m_controlBar; }
    MediaPlayerProgressIndicator* progressIndicator() const { return m_progress; }
    MediaPlayerVolumeSlider* volumeSlider() const { return m_volumeSlider; }
    QLabel* playedTimeLabel() const { return m_playedLabel; }
    QLabel* durationLabel() const { return m_durationLabel; }
    QVHoverButton* playButton() const { return m_playBtn; }
    QVHoverButton* previousButton() const { return m_previousBtn; }
    QVHoverButton* nextButton() const { return m_nextBtn; }
    QVHoverButton* snapshotButton() const { return m_snapshotBtn; }
    QVHoverButton* subtitleButton() const { return m_subtitleBtn; }
    QVHoverButton* audioButton() const { return m_audioBtn; }
    QVHoverButton* videoModeButton() const { return m_videoModeBtn; }
    QVHoverButton* fullScreenButton() const { return m_fullScreenBtn; }
    QVHoverButton* castButton() const { return m_castBtn; }
    QVHoverButton* volumeButton() const { return m_volumeBtn; }
    QString volumeButtonSlice() const { return m_volumeSlice; }

    // ---- what tests replace
    void setErrorMoveDelayMs(int ms) { m_errorMoveDelayMs = ms; }
    void setQuestionBox(QuestionBox box) { m_questionBox = std::move(box); }
    void setOpenFolder(std::function<void(const QString&)> open) { m_openFolder = std::move(open); }
    void setMessageBox(std::function<void(const QString& message)> box) { m_messageBox = std::move(box); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class StreamRelay;
    class EffectRelay;
    class TaskRelay;

    void awakeFromNib();
    void layoutControlBar();
    void theme();
    void volumeStyle();
    void placeControlBar();
    QRectF pictureRect() const;
    void setActivePlayerVolume(int volume);
    void openStream(const std::shared_ptr<MediaPlayerItem>& item, MediaCastDevice* device);
    void streamOpened(bool opened);
    void showPlayError();
    // The play button back to "play", the slider at 0 of 1 and both labels at 0.
    void clearCastProgress();
    void bringToFront();
    void endOfStreamItem();
    void leaveFullScreenShowStandBy();
    void clickProgressForMPlayerMode(int eventType);
    void progressIndicatorDidEndToDragForMPlayerMode();
    void stepList(bool next);
    void loadEnded(uint64_t request, const std::shared_ptr<MediaPlayerItem>& item, const QVLoadingInfo& info,
                   bool refused);
    void retireStreamEngine();
    enum class MenuRole { None, Cast, Subtitle, Snapshot, Audio };
    void openMenu(MenuRole role);
    MenuRole roleOf(const MediaPlayerListView* list) const;
    int subtitleHighlight() const;
    int audioHighlight() const;
    void subtitleClicked(int row);
    void audioClicked(int row);
    void applySubtitleAtPosition();
    QString snapshotFolder() const;
    bool isOwnEvent(QObject* watched) const;

    StreamEngineFactory m_streamEngines;
    QPointer<QWidget> m_window;
    MediaPlayerBackgroundView* m_backgroundView = nullptr;
    MediaPlayerControlBarView* m_controlBar = nullptr;
    QVHoverButton* m_previousBtn = nullptr;
    QVHoverButton* m_playBtn = nullptr;
    QVHoverButton* m_nextBtn = nullptr;
    QLabel* m_playedLabel = nullptr;
    QLabel* m_durationLabel = nullptr;
    QVHoverButton* m_volumeBtn = nullptr;
    MediaPlayerVolumeSlider* m_volumeSlider = nullptr;
    QVHoverButton* m_snapshotBtn = nullptr;
    QVHoverButton* m_subtitleBtn = nullptr;
    QVHoverButton* m_fullScreenBtn = nullptr;
    QVHoverButton* m_castBtn = nullptr;
    QVHoverButton* m_videoModeBtn = nullptr;
    QVHoverButton* m_audioBtn = nullptr;
    MediaPlayerProgressIndicator* m_progress = nullptr;
    QWidget* m_converterBox = nullptr;
    QLabel* m_converterLabel = nullptr;
    QString m_volumeSlice;

    // Players: the stream player is replaced at every stream reset, the effect player made for each
    // effect play; both with a relay whose reports carry the player's generation.
    MediaPlayerStreamEngine* m_streamEngine = nullptr;
    std::unique_ptr<StreamRelay> m_streamRelay;
    IM_EffectPlayer* m_effectPlayer = nullptr;
    std::unique_ptr<EffectRelay> m_effectRelay;
    uint64_t m_streamGeneration = 0;
    uint64_t m_effectGeneration = 0;
    QPointer<QWidget> m_renderView;

    std::shared_ptr<MediaPlayerItem> m_playItem;
    std::shared_ptr<IM_MediaItem> m_currentMediaItem;
    MediaCastDevice* m_playDevice = nullptr;
    MediaPlayerListDelegate* m_listDelegate = nullptr;
    int32_t m_originVRMode = 0;

    bool m_effectPlayerMode = false;
    bool m_previewMode = false;
    bool m_seeking = false;
    bool m_pausing = false;
    bool m_dragging = false;
    // Starts "hidden", as the bar is laid out without the cast button.
    bool m_castPlayBtnHidden = true;
    bool m_playButtonShowsPlay = true;
    double m_pendingSeekTarget = -1.0;
    int32_t m_statusBeforeSeek = 0;
    bool m_hasPlayError = false;
    uint64_t m_errorSerial = 0;
    int m_errorMoveDelayMs = 5000;

    PopupWindow* m_popupWindow = nullptr;
    QPointer<MediaPlayerListView> m_menuList;
    QPointer<MediaPlayerListView> m_castList;
    QPointer<MediaPlayerListView> m_subtitleList;
    QPointer<MediaPlayerListView> m_snapshotList;
    QPointer<MediaPlayerListView> m_audioList;
    QStringList m_subtitleNames;

    QTimer* m_idleTimer = nullptr;
    QElapsedTimer m_lastInput;
    qint64 m_idleOffsetMs = 0;
    bool m_barSlidDown = false;
    bool m_trackingMouse = false;
    QPointF m_lastDragPoint;
    bool m_dragTracking = false;

    uint64_t m_loadRequest = 0;

    std::shared_ptr<IM_ConvertTask> m_convertTask;
    std::shared_ptr<TaskRelay> m_taskRelay;
    std::shared_ptr<IM_MediaItem> m_converterMediaItem;
    QString m_samplePath;
    QPointer<QEventLoop> m_modalLoop;

    QuestionBox m_questionBox;
    std::function<void(const QString&)> m_openFolder;
    std::function<void(const QString&)> m_messageBox;
};
