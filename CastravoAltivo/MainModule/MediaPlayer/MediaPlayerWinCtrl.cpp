/*
 * Builds the player window, opens media in one of two players, and handles transport, seeking,
 * closing and application events. playItem loads a file through the queue and ends in
 * playMediaItemByMPlayer, which uses the effect player; playItemWithDevice uses the stream engine,
 * locally or on a cast device. m_effectPlayerMode decides which of the two the controls address.
 * Resets disable the controls, so opening an item enables them afterwards. Generation numbers and
 * request ids let late callbacks of a former stream or load be recognised and dropped.
 */
#include "MainModule/MediaPlayer/MediaPlayerWinCtrl.h"

#include "Basterra/BasterraHelpers.h"
#include "Basterra/IM_Logger.h"
#include "BasicModule/DataCollection/GA/GaCollectManager.h"
#include "BasicModule/MessageBox/MGMessageBox.h"
#include "Foundation/CocoaControl/Control/QVHoverButton.h"
#include "DataModule/Converter/Model/External/IM_MediaItem+Extended.h"
#include "Foundation/CocoaControl/Window/PopupWindow.h"
#include "Foundation/Common/CommonFunUI.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/UIManager/UIManager.h"
#include "Lumivar/Widgets/IM_EffectPlayer.h"
#include "Lumivar/Widgets/MediaCastDevice.h"
#include "MainModule/LoadMedia/MediaLoadQueue.h"
#include "MainModule/MediaPlayer/MediaPlayerItem.h"
#include "MainModule/MediaPlayer/MediaPlayerListDelegate.h"
#include "MainModule/MediaPlayer/MediaPlayerStreamEngine.h"
#include "MainModule/MediaPlayer/MediaPlayerWinCtrlRelays.h"
#include "MainModule/MediaPlayer/View/MediaPlayerBackgroundView.h"
#include "MainModule/MediaPlayer/View/MediaPlayerControlBarView.h"
#include "MainModule/MediaPlayer/View/MediaPlayerVolumeSlider.h"
#include "Platform/MainQueue.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVLoadingInfo.h"
#include "Velmora/IM_ConvertTask.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QMutex>
#include <QTimer>
#include <QUrl>

#include <cmath>

namespace {

// The one shared player, made on demand. release, the destructor and the shutdown routine each
// clear it, so it does not outlive the object.
MediaPlayerWinCtrl* g_shared = nullptr;

// Opening a loaded file and closing players never overlap.
QRecursiveMutex& openCloseLock()
{
    // Recursive, so code that already holds the lock may call stopMPlayer on the same thread
    // without waiting for itself.
    static QRecursiveMutex lock; // "QVPlayOpenCloseSynch"
    return lock;
}

QVHoverButton* makeButton(QWidget* parent, QSize size)
{
    auto* button = new QVHoverButton(parent);
    button->setAlphaValue(1.0);
    button->resize(size);
    return button;
}

// An empty name yields a null image, so leaving out hover or disabled clears that picture instead
// of loading one.
void themeButton(QVHoverButton* button, const QString& sheet, const QString& normal, const QString& hover,
                 const QString& disabled = {})
{
    const auto slice = [&sheet](const QString& name) {
        return name.isEmpty() ? QImage() : UIManager::sliceNamed(name, sheet);
    };
    button->setImage(slice(normal));
    button->setHoverImage(slice(hover));
    button->setDisabledImage(slice(disabled));
}

const QString kMainSheet = QStringLiteral("MainSlice");
const QString kMultiTrackSheet = QStringLiteral("multiTrack");

} // namespace

// ---- the shared window

MediaPlayerWinCtrl& MediaPlayerWinCtrl::shared()
{
    if (!g_shared) {
        g_shared = new MediaPlayerWinCtrl(StreamEngineFactory{});
        // Goes while the application and its event filters still stand.
        qAddPostRoutine([] { delete std::exchange(g_shared, nullptr); });
    }
    return *g_shared;
}

// For callers that must not create the window just by asking; the result may be null.
MediaPlayerWinCtrl* MediaPlayerWinCtrl::sharedIfMade()
{
    return g_shared;
}

void MediaPlayerWinCtrl::release()
{
    // A hidden window is kept for reuse. A visible one runs through the close handling in
    // eventFilter, then leaves g_shared, so the next shared() builds a new one while deletion
    // waits for the event loop.
    if (g_shared && g_shared->window() && g_shared->window()->isVisible()) {
        g_shared->window()->close();
        MediaPlayerWinCtrl* window = std::exchange(g_shared, nullptr);
        window->deleteLater();
    }
}

void MediaPlayerWinCtrl::playFromList(const std::shared_ptr<MediaPlayerItem>& item, MediaPlayerListDelegate* list)
{
    MediaPlayerWinCtrl& player = shared();
    player.setListDelegate(list);
    player.playItem(item);
}

void MediaPlayerWinCtrl::forgetList(const MediaPlayerListDelegate* list)
{
    // The comparison keeps one list from removing another that has taken over since. No player is
    // created just to forget a list.
    if (MediaPlayerWinCtrl* player = sharedIfMade(); player && player->listDelegate() == list) {
        player->setListDelegate(nullptr);
    }
}

MediaPlayerWinCtrl::MediaPlayerWinCtrl(StreamEngineFactory streamEngines, QObject* parent)
    : QObject(parent), m_streamEngines(std::move(streamEngines))
{
    // Must be settled before awakeFromNib, whose reset() already asks the factory for an engine.
    if (!m_streamEngines) {
        m_streamEngines = [] { return MediaPlayerStreamEngine::createUltraEngine(); };
    }
    m_questionBox = [this](const QString& message, const QString& title, const QString& def, const QString& other) {
        return MGMessageBox::questionTitleDefaultButton(message, title, def, other, QImage(),
                                                        m_window ? m_window->frameGeometry() : QRect());
    };
    m_messageBox = [this](const QString& message) {
        MGMessageBox::messageTitleNote(message, tr("Warning"), QString(), tr("OK"), QImage(),
                                       m_window ? m_window->frameGeometry() : QRect());
    };
    m_openFolder = [](const QString& folder) { CommonFunUI::openURL(QUrl::fromLocalFile(folder)); };
    // Runs before the event filter is installed, because eventFilter reads m_window and
    // m_controlBar.
    awakeFromNib();
    // The Esc key in full screen, the keys, the pointer, the idle time and the closing of this
    // window: one application filter sees each event once, before the widget it is for.
    qApp->installEventFilter(this);
}

// Tears down in order: no more events, no pending load, no running conversion, then the players.
// The stream engine loses its delegate before it closes, so it cannot report into a half-destroyed
// object. The window and the pop-up have no parent and are deleted by hand.
MediaPlayerWinCtrl::~MediaPlayerWinCtrl()
{
    qApp->removeEventFilter(this);
    if (g_shared == this) {
        g_shared = nullptr;
    }
    if (m_loadRequest) {
        MediaLoadQueue::share().withdraw(std::exchange(m_loadRequest, 0));
    }
    if (m_convertTask) {
        m_convertTask->syncCancel();
    }
    stopMPlayer();
    if (m_streamEngine) {
        m_streamEngine->setDelegate(nullptr);
        m_streamEngine->close();
    }
    delete m_popupWindow;
    delete m_window.data();
    delete m_streamEngine;
}

void MediaPlayerWinCtrl::awakeFromNib()
{
    m_window = new QWidget(nullptr, Qt::Window);
    m_window->setObjectName(QStringLiteral("MediaPlayerWinCtrl"));
    m_window->resize(960, 600);
    m_window->setMinimumSize(640, 400);
    // Without tracking, Qt sends moves only while a button is held, and the hidden bar would not
    // come back in full screen.
    m_window->setMouseTracking(true);

    m_backgroundView = new MediaPlayerBackgroundView(m_window);
    m_controlBar = new MediaPlayerControlBarView(m_window);
    m_controlBar->setMouseTracking(true);

    m_progress = new MediaPlayerProgressIndicator(m_controlBar);
    m_progress->setDelegate(this);
    connect(m_progress, &MediaPlayerProgressIndicator::progressAction, this,
            [this](int type) { clickProgress(type); });
    m_previousBtn = makeButton(m_controlBar, {28, 28});
    m_playBtn = makeButton(m_controlBar, {36, 36});
    m_nextBtn = makeButton(m_controlBar, {28, 28});
    connect(m_previousBtn, &QAbstractButton::clicked, this, [this] { clickPrevious(); });
    connect(m_nextBtn, &QAbstractButton::clicked, this, [this] { clickNext(); });
    connect(m_playBtn, &QAbstractButton::clicked, this, [this] {
        // One button serves both actions; the flag that chose its picture, not the player's
        // status, decides which one runs.
        if (m_playButtonShowsPlay) {
            clickPlay();
        } else {
            clickPause();
        }
    });
    for (QLabel** label : {&m_playedLabel, &m_durationLabel}) {
        *label = new QLabel(m_controlBar);
        QFont font = (*label)->font();
        font.setPixelSize(13);
        (*label)->setFont(font);
        QPalette palette = (*label)->palette();
        palette.setColor(QPalette::WindowText, ThemeColor::commonTextColor());
        (*label)->setPalette(palette);
        (*label)->setText(GetTimeString(0));
        (*label)->resize(70, 20);
    }
    m_volumeBtn = makeButton(m_controlBar, {20, 20});
    m_volumeSlider = new MediaPlayerVolumeSlider(m_controlBar);
    m_volumeSlider->resize(90, 16);
    // Set before valueChanged is connected, so clickVolume does not run for the starting value.
    m_volumeSlider->setValue(80);
    connect(m_volumeSlider, &QSlider::valueChanged, this, [this] { clickVolume(); });
    connect(m_volumeBtn, &QAbstractButton::clicked, this, [this] {
        if (m_volumeSlider->value() > 0) {
            clickMinVolume();
        } else {
            clickMaxVolume();
        }
    });
    m_snapshotBtn = makeButton(m_controlBar, {24, 24});
    m_subtitleBtn = makeButton(m_controlBar, {24, 24});
    m_fullScreenBtn = makeButton(m_controlBar, {24, 24});
    m_castBtn = makeButton(m_controlBar, {24, 24});
    m_videoModeBtn = makeButton(m_controlBar, {24, 24});
    m_audioBtn = makeButton(m_controlBar, {24, 24});
    connect(m_snapshotBtn, &QAbstractButton::clicked, this, [this] { clickSnapshot(); });
    connect(m_subtitleBtn, &QAbstractButton::clicked, this, [this] { clickSubtitle(); });
    connect(m_audioBtn, &QAbstractButton::clicked, this, [this] { clickAudio(); });
    connect(m_fullScreenBtn, &QAbstractButton::clicked, this, [this] { clickFullscreen(); });
    connect(m_castBtn, &QAbstractButton::clicked, this, [this] { clickCastPlay(); });
    connect(m_videoModeBtn, &QAbstractButton::clicked, this, [this] { clickVideoMode(); });

    m_converterBox = new QWidget(m_window);
    m_converterBox->setAutoFillBackground(true);
    QPalette boxPalette = m_converterBox->palette();
    boxPalette.setColor(QPalette::Window, QColor(50, 45, 46));
    m_converterBox->setPalette(boxPalette);
    m_converterLabel = new QLabel(m_converterBox);
    m_converterLabel->setAlignment(Qt::AlignCenter);
    QFont converterFont = m_converterLabel->font();
    converterFont.setPixelSize(16);
    m_converterLabel->setFont(converterFont);
    QPalette labelPalette = m_converterLabel->palette();
    labelPalette.setColor(QPalette::WindowText, ThemeColor::commonTextColor());
    m_converterLabel->setPalette(labelPalette);
    m_converterBox->hide();

    // Load steps: labels, disabled video-mode button, hidden cast button, the bar, the pop-up.
    m_videoModeBtn->setEnabled(false);
    // Hidden before the first layoutControlBar, which leaves no gap for hidden buttons.
    m_castBtn->setHidden(true);
    m_popupWindow = new PopupWindow;

    m_idleTimer = new QTimer(this);
    // Checked once a second, so the bar can go up to about a second after the idle limit.
    m_idleTimer->setInterval(1000);
    connect(m_idleTimer, &QTimer::timeout, this, [this] { autoHideControllerTimer(); });
    m_lastInput.start();

    // The bar gets its true width in windowDidResize, which lays it out again; reset also creates
    // the first stream engine.
    layoutControlBar();
    theme();
    reset();
    windowDidResize();
}

// The area for the effect player's view, above the bar; the height stops at 0 in a window lower
// than the bar.
QRectF MediaPlayerWinCtrl::pictureRect() const
{
    return QRectF(0, 0, m_window->width(), std::max(0, m_window->height() - kBarHeight));
}

void MediaPlayerWinCtrl::placeControlBar()
{
    // Slid down, the bar in a window 600 high starts at y = 600, just past the lower edge.
    const int y = m_window->height() - (m_barSlidDown ? 0 : kBarHeight);
    m_controlBar->setGeometry(0, y, m_window->width(), kBarHeight);
    m_controlBar->raise();
}

void MediaPlayerWinCtrl::windowDidResize()
{
    m_backgroundView->setGeometry(m_window->rect());
    m_converterBox->setGeometry(m_backgroundView->geometry());
    m_converterLabel->setGeometry(m_converterBox->rect());
    // The effect view ends above the bar, whereas the stream view fills the window and lies
    // beneath the bar.
    if (m_effectPlayer && m_effectPlayer->playerView()) {
        m_effectPlayer->playerView()->setGeometry(pictureRect().toRect());
    }
    if (m_renderView) {
        m_renderView->setGeometry(m_window->rect());
    }
    // placeControlBar sets the width that layoutControlBar then reads.
    placeControlBar();
    layoutControlBar();
}

void MediaPlayerWinCtrl::layoutControlBar()
{
    const int width = m_controlBar->width();
    m_progress->setGeometry(0, 0, width, 15);
    // At width 960 the middle is 480, and the 36-wide play button at 462 sits centred on it.
    const int middle = width / 2;
    m_previousBtn->move(middle - 76, 26);
    m_playBtn->move(middle - 18, 22);
    m_nextBtn->move(middle + 48, 26);
    m_playedLabel->move(14, 30);
    m_durationLabel->move(84, 30);
    m_volumeBtn->move(160, 30);
    m_volumeSlider->move(184, 32);
    // From the right edge leftwards, hidden buttons skipped.
    int offset = 18;
    // At width 960 the first 24-wide button goes to 960 - 42 = 918 and the next to 960 - 80 = 880.
    // A hidden one takes no space, so the rest move up towards the edge.
    for (QVHoverButton* button : {m_castBtn, m_fullScreenBtn, m_snapshotBtn, m_videoModeBtn, m_audioBtn, m_subtitleBtn}) {
        if (button->isHidden()) {
            continue;
        }
        offset += button->width();
        button->move(width - offset, 28);
        offset += 14;
    }
}

// Play, full-screen and volume pictures are chosen from the current state, so theming again does
// not lose it.
void MediaPlayerWinCtrl::theme()
{
    themeButton(m_playBtn, kMainSheet, m_playButtonShowsPlay ? QStringLiteral("Slice-picture-639_") : QStringLiteral("Slice-picture-641_"), {});
    themeButton(m_previousBtn, kMainSheet, QStringLiteral("Slice-picture-288_"), {});
    themeButton(m_nextBtn, kMainSheet, QStringLiteral("Slice-picture-292_"), {});
    themeButton(m_videoModeBtn, kMainSheet, QStringLiteral("Slice-picture-226_"), QStringLiteral("Slice-picture-230_"));
    themeButton(m_snapshotBtn, kMainSheet, QStringLiteral("Slice-picture-220_"), QStringLiteral("Slice-picture-224_"),
                QStringLiteral("Slice-picture-946_"));
    themeButton(m_subtitleBtn, kMultiTrackSheet, QStringLiteral("zrk11-2-slicex5907x4efd-4-33"),
                QStringLiteral("zrk11-2-slicex5907x4efd-4-31"), QStringLiteral("zrk11-2-slicex5907x4efd-4-37"));
    themeButton(m_audioBtn, kMultiTrackSheet, QStringLiteral("zrk11-2-slicex5907x4efd-4-24"),
                QStringLiteral("zrk11-2-slicex5907x4efd-4-22"), QStringLiteral("zrk11-2-slicex5907x4efd-4-29"));
    if (isFullScreen()) {
        themeButton(m_fullScreenBtn, kMainSheet, QStringLiteral("Slice-picture-629_"), QStringLiteral("Slice-picture-633_"));
    } else {
        themeButton(m_fullScreenBtn, kMainSheet, QStringLiteral("Slice-picture-208_"), QStringLiteral("Slice-picture-212_"));
    }
    themeButton(m_castBtn, kMainSheet, QStringLiteral("Slice-picture-214_"), QStringLiteral("Slice-picture-218_"));
    volumeStyle();
}

void MediaPlayerWinCtrl::volumeStyle()
{
    const int value = m_volumeSlider->value();
    // 4 gives the first picture, 5 and 80 the second, 81 the third.
    m_volumeSlice = value < 5 ? QStringLiteral("Slice-picture-282_")
                    : value <= 80 ? QStringLiteral("Slice-picture-280_")
                                  : QStringLiteral("Slice-picture-278_");
    m_volumeBtn->setImage(UIManager::sliceNamedInMain(m_volumeSlice));
}

void MediaPlayerWinCtrl::setCastPlayBtnHidden(bool hidden)
{
    // The buttons move by a relative amount, so a repeated call with the same value would shift
    // them twice.
    if (hidden == m_castPlayBtnHidden) {
        return;
    }
    const int dx = hidden ? 43 : -43;
    for (QVHoverButton* button : {m_fullScreenBtn, m_subtitleBtn, m_audioBtn, m_snapshotBtn, m_videoModeBtn}) {
        button->move(button->x() + dx, button->y());
    }
    m_castBtn->setHidden(hidden);
    m_castPlayBtnHidden = hidden;
}

void MediaPlayerWinCtrl::setCurrentMediaItem(const std::shared_ptr<IM_MediaItem>& item)
{
    // The setters called later act on this copy, not on the caller's object.
    m_currentMediaItem = item ? item->copy() : nullptr;
    m_videoModeBtn->setEnabled(true);
}

void MediaPlayerWinCtrl::setPlayButtonStateON(bool showPlay)
{
    m_playButtonShowsPlay = showPlay;
    m_playBtn->setImage(UIManager::sliceNamedInMain(showPlay ? QStringLiteral("Slice-picture-639_")
                                                             : QStringLiteral("Slice-picture-641_")));
}

// Without an open player nothing is sent; the slider keeps the value, and opening an item passes
// it on.
void MediaPlayerWinCtrl::setActivePlayerVolume(int volume)
{
    if (m_effectPlayerMode) {
        if (m_effectPlayer) {
            m_effectPlayer->setVolume(volume);
        }
    } else if (m_streamEngine) {
        m_streamEngine->setVolume(volume);
    }
}

// ---- entries

void MediaPlayerWinCtrl::bringToFront()
{
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

// Starts a load and returns; the player opens later through loadEnded. m_playItem is set at once,
// as snapShot takes the file name from it.
void MediaPlayerWinCtrl::playItem(const std::shared_ptr<MediaPlayerItem>& item)
{
    if (!item) {
        return;
    }
    bringToFront();
    m_window->setWindowTitle(QFileInfo(item->filePath()).completeBaseName());
    m_playItem = item;
    startLoadFile(item);
}

void MediaPlayerWinCtrl::playMediaItemByMPlayer(const std::shared_ptr<IM_MediaItem>& item)
{
    if (!item) {
        return;
    }
    m_effectPlayerMode = true;
    m_previewMode = false;
    // A restart passes m_currentMediaItem itself, which keeps the object and the choices on it; a
    // new item is copied.
    if (item != m_currentMediaItem) {
        m_currentMediaItem = item->copy();
    }
    m_videoModeBtn->setEnabled(true);
    bringToFront();
    // Removes the former effect player and disables the controls, so it must come before the
    // setEnabled calls below.
    resetMPlayer();
    if (m_streamEngine) {
        m_streamEngine->stop();
    }
    if (m_renderView) {
        m_renderView->hide();
    }

    const std::shared_ptr<IM_MediaItem>& current = m_currentMediaItem;
    m_effectPlayer = new IM_EffectPlayer(pictureRect(), m_window, true, this);
    // The last subtitle is preselected, files before inner tracks: 3 files give index 2, which
    // clickSubtitle lists in row 0.
    if (current->isKeepAllSubtitle()) {
        if (!current->externalSubtitlePathArray().isEmpty()) {
            current->setExternalSubtitlePathIndexInArray(int32_t(current->externalSubtitlePathArray().size()) - 1);
            current->setIndexOfSelectedSubtitle(-1);
        } else if (!current->subtitleDescriptions().isEmpty()) {
            current->setExternalSubtitlePathIndexInArray(-1);
            current->setIndexOfSelectedSubtitle(int32_t(current->subtitleDescriptions().size()) - 1);
        }
    }
    // Each effect player gets its own relay and generation number; stopMPlayer drops the relay
    // once the player no longer refers to it.
    m_effectRelay = std::make_unique<EffectRelay>(this, ++m_effectGeneration);
    m_effectPlayer->setMediaItem(current);
    m_effectPlayer->setDelegate(m_effectRelay.get());
    m_window->setWindowTitle(QFileInfo(current->mediaPath()).fileName());
    m_effectPlayer->setVolume(m_volumeSlider->value());
    m_progress->setDoubleValue(0);
    m_durationLabel->setText(GetTimeString(m_effectPlayer->length()));
    m_snapshotBtn->setEnabled(current->hasVideo());
    m_subtitleBtn->setEnabled(current->hasVideo());
    m_audioBtn->setEnabled(current->hasAudio());
    m_fullScreenBtn->setEnabled(true);
    if (QWidget* view = m_effectPlayer->playerView()) {
        view->setGeometry(pictureRect().toRect());
        view->setVisible(current->hasVideo());
        view->raise();
    }
    if (!current->hasVideo()) {
        m_backgroundView->showMusicAnimation();
    }
    // The picture was raised above everything, so the bar goes on top of it and the converter box
    // on top of the bar.
    m_controlBar->raise();
    m_converterBox->raise();
    m_effectPlayer->play();
}

void MediaPlayerWinCtrl::retireStreamEngine()
{
    if (!m_streamEngine) {
        return;
    }
    // The delegate goes first, so stopping and closing cannot report an end that would start the
    // next item.
    m_streamEngine->setDelegate(nullptr);
    m_streamEngine->stop();
    m_streamEngine->close();
    // Never deleted inside its own report.
    m_streamEngine->deleteLater();
    m_streamEngine = nullptr;
    // Freed after the engine has let go of it.
    m_streamRelay.reset();
}

// Opens an item in the stream engine; a null device plays it locally. reset() comes before
// openStream, which ties its callback to the generation of the engine just made.
void MediaPlayerWinCtrl::playItemWithDevice(const std::shared_ptr<MediaPlayerItem>& item, MediaCastDevice* device)
{
    if (!item) {
        return;
    }
    m_previewMode = false;
    m_effectPlayerMode = false;
    bringToFront();
    stopMPlayer();
    reset();
    theme();
    openStream(item, device);
}

void MediaPlayerWinCtrl::openStream(const std::shared_ptr<MediaPlayerItem>& item, MediaCastDevice* device)
{
    m_playItem = item;
    m_playDevice = device;
    m_streamEngine->setCastDevice(device);
    // Opening may end later. If it began in generation 4 and the user steps on, reset() moves to 5
    // and the late callback is ignored.
    const uint64_t generation = m_streamGeneration;
    QPointer<MediaPlayerWinCtrl> self(this);
    m_streamEngine->open(item->filePath(), item->programID(),
                         device ? QVUltraPlayer::kPlayTypeCast : QVUltraPlayer::kPlayTypeLocal, item->sourceType(),
                         [self, generation](bool opened) {
                             if (self && self->m_streamGeneration == generation) {
                                 self->streamOpened(opened);
                             }
                         });
    m_window->setWindowTitle(QFileInfo(item->filePath()).fileName());
    m_progress->setDoubleValue(0);
    // The duration may not be known yet; mediaInfoDidLoaded writes it again together with the
    // buttons.
    m_durationLabel->setText(GetTimeString(m_streamEngine->duration()));
    m_snapshotBtn->setEnabled(m_streamEngine->videoEnabled() && !device);
    m_subtitleBtn->setEnabled(m_streamEngine->videoEnabled());
    m_fullScreenBtn->setEnabled(true);
    m_castBtn->setEnabled(false);
    setCastPlayBtnHidden(true);
}

void MediaPlayerWinCtrl::streamOpened(bool opened)
{
    // stop() clears m_playItem without changing the generation, so an open that ends after the
    // window closed is dropped here.
    if (!opened || !m_streamEngine || !m_playItem) {
        return;
    }
    m_streamEngine->setHostWindowHandle(m_playDevice ? m_playDevice->deviceHandle() : 0);
    // -1 means no stored choice, and the engine's own selection stands.
    if (m_playItem->audioStreamID() != -1) {
        m_streamEngine->setAudioStream(m_playItem->audioStreamID());
    }
    IM_Logger::share().logInfo("subTitlefile:%s -- index=%d", qUtf8Printable(m_playItem->selectedExternalSubtitle()),
                               int(m_playItem->selectedInnerSubtitleId()));
    // A chosen file outranks an inner track; with neither, no call is made.
    if (!m_playItem->selectedExternalSubtitle().isEmpty()) {
        m_streamEngine->setSubtitleStream(-1, m_playItem->selectedExternalSubtitle());
    } else if (m_playItem->selectedInnerSubtitleId() >= 0) {
        m_streamEngine->setSubtitleStream(m_playItem->selectedInnerSubtitleId(), QString());
    }
    m_streamEngine->setBufferPath(QDir::tempPath());
    if (m_playDevice) {
        m_backgroundView->showConnectAnimation(m_playDevice->deviceName());
    } else if (m_streamEngine->videoEnabled()) {
        // The engine's view is adopted by the window. Raising it covers the bar, so the bar and
        // the converter box are raised again afterwards.
        m_renderView = m_streamEngine->playView();
        if (m_renderView) {
            m_renderView->setParent(m_window);
            m_renderView->setGeometry(m_window->rect());
            m_renderView->show();
            m_renderView->raise();
        }
    } else {
        m_backgroundView->showMusicAnimation();
    }
    m_controlBar->raise();
    m_converterBox->raise();
    m_streamEngine->setVolume(m_volumeSlider->value());
    m_streamEngine->play();
    GaCollectManager::shareNewGaCollectManager().sendCollectActionLabelLabValue(
        QStringLiteral("Player"), QStringLiteral("Preview"), QString(), QStringLiteral("0"));
}

// ---- transport

void MediaPlayerWinCtrl::clickPlay()
{
    if (m_effectPlayerMode) {
        // The effect player is gone after a reset; play then opens the current item anew.
        if (!m_effectPlayer) {
            if (m_currentMediaItem) {
                playMediaItemByMPlayer(m_currentMediaItem);
            }
        } else if (m_effectPlayer->isPause()) {
            m_effectPlayer->resume();
            setPlayButtonStateON(false);
        }
        return;
    }
    if (m_streamEngine && m_streamEngine->playStatus() == kStreamPaused) {
        m_streamEngine->resume();
        return;
    }
    if (m_playItem) {
        // playItemWithDevice clears m_previewMode, which a replay must keep.
        const bool preview = m_previewMode;
        playItemWithDevice(m_playItem, m_playDevice);
        m_previewMode = preview;
    }
}

void MediaPlayerWinCtrl::clickPause()
{
    if (m_effectPlayerMode) {
        if (m_effectPlayer) {
            m_effectPlayer->pause();
        }
        setPlayButtonStateON(true);
        return;
    }
    // 2^-23 is about 0.00000012, so a duration of practically zero counts as not pausable.
    if (m_streamEngine && m_streamEngine->seekabled() && std::abs(m_streamEngine->duration()) >= std::ldexp(1.0, -23)) {
        m_streamEngine->pause();
    }
}

// In effect mode the old player stops before the list is asked, so at the end of the list nothing
// plays: playMediaItemByMPlayer ignores a null item. In stream mode the device is kept for the
// next item, and a missing item leads to a reset.
void MediaPlayerWinCtrl::stepList(bool next)
{
    if (m_effectPlayerMode) {
        stopMPlayer();
        if (!m_listDelegate) {
            return;
        }
        if (auto* items = dynamic_cast<MediaPlayerMediaItemListDelegate*>(m_listDelegate)) {
            playMediaItemByMPlayer(next ? items->nextMediaItem() : items->prevMediaItem());
        } else if (auto item = next ? m_listDelegate->nextPlayItem() : m_listDelegate->previousItem()) {
            playItem(item);
        }
        return;
    }
    if (!m_listDelegate) {
        return;
    }
    std::shared_ptr<MediaPlayerItem> item = next ? m_listDelegate->nextPlayItem() : m_listDelegate->previousItem();
    // A cast skips disc titles, for one round of the list at most.
    for (int guard = 0; m_playDevice && item && item->sourceType() == MediaPlayerItem::kSourceTypeDiscTitle; ++guard) {
        // A list that wraps round and holds nothing but disc titles would otherwise loop forever;
        // after about a thousand steps the search gives up.
        if (guard > 1000) {
            item = nullptr;
            break;
        }
        item = next ? m_listDelegate->nextPlayItem() : m_listDelegate->previousItem();
    }
    if (!item) {
        reset();
    } else {
        playItemWithDevice(item, m_playDevice);
    }
    if (auto* items = dynamic_cast<MediaPlayerMediaItemListDelegate*>(m_listDelegate)) {
        if (auto media = next ? items->nextMediaItem() : items->prevMediaItem()) {
            // The stored copy gets 0 for both VR values; the mode found on the list's item is kept
            // in m_originVRMode, which windowWillClose writes back.
            m_currentMediaItem = media->copy();
            m_originVRMode = MediaItemExtended::getVRMode(*media);
            m_currentMediaItem->setVrProjectForPlayer(0);
            MediaItemExtended::setVRMode(*m_currentMediaItem, 0);
        }
    }
}

void MediaPlayerWinCtrl::clickNext()
{
    stepList(true);
}

void MediaPlayerWinCtrl::clickPrevious()
{
    stepList(false);
}

void MediaPlayerWinCtrl::clickMinVolume()
{
    setActivePlayerVolume(0);
    // Blocked, so valueChanged does not run clickVolume and send the volume again.
    const QSignalBlocker blocker(m_volumeSlider);
    m_volumeSlider->setValue(0);
}

void MediaPlayerWinCtrl::clickMaxVolume()
{
    setActivePlayerVolume(100);
    const QSignalBlocker blocker(m_volumeSlider);
    m_volumeSlider->setValue(100);
}

void MediaPlayerWinCtrl::clickVolume()
{
    volumeStyle();
    setActivePlayerVolume(m_volumeSlider->value());
}

// ---- seeking

void MediaPlayerWinCtrl::clickProgress(int eventType)
{
    if (m_effectPlayerMode) {
        clickProgressForMPlayerMode(eventType);
        return;
    }
    if (!m_streamEngine || !m_streamEngine->seekabled() ||
        std::abs(m_streamEngine->duration()) < std::ldexp(1.0, -23)) {
        return;
    }
    const bool down = eventType == MediaPlayerProgressIndicator::kEventMouseDown;
    if (!down && eventType != MediaPlayerProgressIndicator::kEventMouseDragged) {
        return;
    }
    const double target = m_progress->doubleValue();
    // A cast seeks on release, not during the drag: pressing just pauses the device. If a seek is
    // still running, m_statusBeforeSeek keeps the value from before it, since the present status
    // would mislead the resume.
    if (m_playDevice) {
        m_dragging = true;
        if (!down) {
            return;
        }
        if (m_seeking) {
            m_pausing = true;
            m_streamEngine->pause();
        } else if (!m_pausing) {
            m_pausing = true;
            m_statusBeforeSeek = m_streamEngine->playStatus();
            m_streamEngine->pause();
        }
        return;
    }
    if (down) {
        IM_Logger::share().logInfo("[[ Start To Drag ]]");
    }
    m_dragging = true;
    // One seek runs at a time. Later positions overwrite the waiting one, and
    // mediaPlayDidFinishSeek picks up the newest.
    if (m_seeking) {
        m_pendingSeekTarget = target;
        return;
    }
    m_seeking = true;
    if (down) {
        // Read before pause(), or the stream would be remembered as paused and not resume after
        // the drag.
        m_statusBeforeSeek = m_streamEngine->playStatus();
        m_streamEngine->pause();
    }
    m_streamEngine->seek(target);
}

void MediaPlayerWinCtrl::progressIndicatorDidEndToDrag()
{
    if (m_effectPlayerMode) {
        m_dragging = false;
        progressIndicatorDidEndToDragForMPlayerMode();
        return;
    }
    if (!m_streamEngine) {
        m_dragging = false;
        return;
    }
    if (m_playDevice) {
        m_dragging = false;
        // While the pause is unconfirmed the target waits for mediaCastPlayDidPaused; otherwise
        // the seek goes out now.
        if (m_pausing) {
            m_pendingSeekTarget = m_progress->doubleValue();
        } else {
            m_seeking = true;
            m_streamEngine->seek(m_progress->doubleValue());
            if (m_statusBeforeSeek != kStreamPaused) {
                m_streamEngine->resume();
                m_statusBeforeSeek = 0;
            }
        }
        return;
    }
    m_dragging = false;
    // A seek still running leaves the resume to mediaPlayDidFinishSeek, which sees that the drag
    // is over.
    if (m_statusBeforeSeek != kStreamPaused && !m_seeking) {
        m_streamEngine->resume();
        m_statusBeforeSeek = 0;
    }
    IM_Logger::share().logInfo("[[ End To Drag ]]");
}

void MediaPlayerWinCtrl::clickProgressForMPlayerMode(int eventType)
{
    if (!m_effectPlayer) {
        return;
    }
    if (eventType == MediaPlayerProgressIndicator::kEventMouseDown) {
        m_dragging = true;
        m_effectPlayer->setSeeking(true);
        // In this mode m_pausing records that the player was not playing before the drag, so
        // releasing does not start a paused one. It is read before pause().
        m_pausing = !m_effectPlayer->isPlay();
        m_effectPlayer->pause();
        m_effectPlayer->seekRealPlayTime(m_progress->doubleValue());
    } else if (eventType == MediaPlayerProgressIndicator::kEventMouseDragged) {
        m_effectPlayer->seekRealPlayTime(m_progress->doubleValue());
    }
}

void MediaPlayerWinCtrl::progressIndicatorDidEndToDragForMPlayerMode()
{
    if (!m_effectPlayer) {
        return;
    }
    if (!m_pausing) {
        m_effectPlayer->resume();
    }
    m_effectPlayer->setSeeking(false);
}

// ---- resets

void MediaPlayerWinCtrl::reset()
{
    // Replaces the stream engine with a fresh one instead of reusing it; the higher generation
    // makes open callbacks of the old one stale.
    retireStreamEngine();
    m_streamEngine = m_streamEngines().release();
    m_streamEngine->setParent(this);
    m_streamRelay = std::make_unique<StreamRelay>(this, ++m_streamGeneration);
    m_streamEngine->setDelegate(m_streamRelay.get());
    m_subtitleNames.clear();
    m_statusBeforeSeek = 0;
    m_seeking = false;
    m_pendingSeekTarget = -1.0;
    m_hasPlayError = false;
    if (m_renderView) {
        m_renderView->hide();
        m_renderView = nullptr;
    }
    resetMPlayer();
}

// Leaves no effect player, an empty progress and disabled controls. Whoever opens or ends an item
// must enable what it needs afterwards; the volume controls and the video mode button are not
// touched.
void MediaPlayerWinCtrl::resetMPlayer()
{
    stopMPlayer();
    m_subtitleNames.clear();
    m_statusBeforeSeek = 0;
    m_seeking = false;
    m_pendingSeekTarget = -1.0;
    m_hasPlayError = false;
    for (QWidget* control : {static_cast<QWidget*>(m_previousBtn), static_cast<QWidget*>(m_playBtn),
                             static_cast<QWidget*>(m_nextBtn), static_cast<QWidget*>(m_progress),
                             static_cast<QWidget*>(m_snapshotBtn), static_cast<QWidget*>(m_audioBtn),
                             static_cast<QWidget*>(m_subtitleBtn), static_cast<QWidget*>(m_fullScreenBtn),
                             static_cast<QWidget*>(m_castBtn)}) {
        control->setEnabled(false);
    }
    m_playedLabel->setText(GetTimeString(0));
    m_durationLabel->setText(GetTimeString(0));
    m_progress->setDoubleValue(0);
    m_backgroundView->showNoneAnimation();
    setPlayButtonStateON(true);
}

void MediaPlayerWinCtrl::stopMPlayer()
{
    if (!m_effectPlayer) {
        return;
    }
    const QMutexLocker locker(&openCloseLock());
    // m_effectPlayer is emptied first, so a nested call returns at once. The delegate goes before
    // stop(), which therefore cannot reach playerDidStop and skip to the next item.
    IM_EffectPlayer* player = std::exchange(m_effectPlayer, nullptr);
    player->setDelegate(nullptr);
    if (!player->isStop()) {
        player->stop();
    }
    player->setMediaItem(nullptr);
    if (QWidget* view = player->playerView()) {
        view->hide();
        // Detached at once, so the window no longer owns a view that is waiting to be deleted.
        view->setParent(nullptr);
        view->deleteLater();
    }
    // Deferred, because playerDidStop may be running inside this player.
    player->deleteLater();
    m_effectRelay.reset();
    m_subtitleNames.clear();
}

// Closes the stream but keeps the engine object and its delegate, unlike retireStreamEngine.
void MediaPlayerWinCtrl::stopUltraPlayer()
{
    if (m_streamEngine) {
        m_streamEngine->stop();
        m_streamEngine->close();
    }
    m_subtitleNames.clear();
    if (m_renderView) {
        m_renderView->hide();
        m_renderView = nullptr;
    }
}

void MediaPlayerWinCtrl::stop()
{
    if (m_effectPlayerMode) {
        m_window->hide();
        stopMPlayer();
        return;
    }
    stopUltraPlayer();
    m_playItem = nullptr;
}

// ---- closing

bool MediaPlayerWinCtrl::windowShouldClose()
{
    if (m_effectPlayerMode) {
        return true;
    }
    // States below ConvertTaskStateCancelled count as still running; cancelConverter then decides
    // about the close.
    if (m_previewMode && m_convertTask && m_convertTask->state() < ConvertTaskStateCancelled) {
        return cancelConverter();
    }
    removeMaskView();
    if (!m_playDevice) {
        return true;
    }
    // The user is asked about a running cast unless its status allows closing or it has failed.
    if ((m_streamEngine && castMayCloseInStatus(m_streamEngine->playStatus())) || m_hasPlayError) {
        return true;
    }
    return m_questionBox(tr("Are you sure want to cancel the streaming?"), tr("Warning"), tr("YES"), tr("NO")) == 1;
}

void MediaPlayerWinCtrl::windowWillClose()
{
    // Whoever runs the window in a modal loop gets control back.
    if (m_modalLoop) {
        m_modalLoop->quit();
    }
    if (m_currentMediaItem) {
        MediaItemExtended::setVRMode(*m_currentMediaItem, m_originVRMode);
    }
    // Full screen ends before stop(), which may hide the window, so the next opening starts in
    // normal size with the idle timer off.
    if (isFullScreen()) {
        m_window->showNormal();
        windowDidExitFullScreen();
    }
    stop();
}

// ---- loading

void MediaPlayerWinCtrl::startLoadFile(const std::shared_ptr<MediaPlayerItem>& item)
{
    // A newer request replaces the one still waiting or loading: each load opens its own item.
    if (m_loadRequest) {
        MediaLoadQueue::share().withdraw(std::exchange(m_loadRequest, 0));
    }
    MediaLoadQueue::Request request;
    request.files = {item->filePath()};
    request.fastLoadType = 1;
    request.owner = this;
    request.hasOwner = true;
    // The id is known only after enqueue returns, yet the completion needs it, so both share a
    // slot that is filled below.
    auto id = std::make_shared<uint64_t>(0);
    QPointer<MediaPlayerWinCtrl> self(this);
    request.completion = [self, item, id](const QVLoadingInfo& info, bool refused) {
        if (self) {
            self->loadEnded(*id, item, info, refused);
        }
    };
    *id = MediaLoadQueue::share().enqueue(std::move(request));
    m_loadRequest = *id;
}

void MediaPlayerWinCtrl::loadEnded(uint64_t request, const std::shared_ptr<MediaPlayerItem>& item,
                                   const QVLoadingInfo& info, bool refused)
{
    // A withdrawn or replaced load that still reports must not open its item or clear the newer
    // request.
    if (request != m_loadRequest) {
        return;
    }
    m_loadRequest = 0;
    if (refused || info.loadedItems.isEmpty()) {
        IM_Logger::share().logError("the player could not load %s", qUtf8Printable(item->filePath()));
        resetMPlayer();
        m_backgroundView->showErrorAnimation(tr("The file is invalid!"));
        return;
    }
    // The first item stands in when no program ID matches.
    std::shared_ptr<IM_MediaItem> chosen = info.loadedItems.first();
    {
        const QMutexLocker locker(&openCloseLock());
        for (const auto& loaded : info.loadedItems) {
            if (loaded && loaded->programInfo() && loaded->programInfo()->ID == item->programID()) {
                chosen = loaded;
                break;
            }
        }
        if (!item->exSubtitles().isEmpty()) {
            chosen->setExternalSubtitlePathArray(item->exSubtitles());
        }
    }
    QPointer<MediaPlayerWinCtrl> self(this);
    // Opening waits for the main queue, so it does not run inside the loader's completion; the
    // window may be gone by then.
    MainQueue::async([self, chosen] {
        if (self) {
            self->playMediaItemByMPlayer(chosen);
        }
    });
}

// ---- events

bool MediaPlayerWinCtrl::isOwnEvent(QObject* watched) const
{
    // Children count through window(), while the pop-up and dialogs are windows of their own and
    // are left out.
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget && m_window && widget->window() == m_window;
}

bool MediaPlayerWinCtrl::eventFilter(QObject* watched, QEvent* event)
{
    // Close and resize matter on the window itself; those of child widgets are passed by.
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Close: {
            auto* close = static_cast<QCloseEvent*>(event);
            // Refusing takes both steps: ignore() keeps the window open, and true keeps the event
            // from the widget.
            if (!windowShouldClose()) {
                close->ignore();
                return true;
            }
            windowWillClose();
            return false;
        }
        case QEvent::Resize:
            windowDidResize();
            break;
        default:
            break;
        }
    }
    if (!isOwnEvent(watched)) {
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::KeyPress: {
        m_lastInput.restart();
        m_idleOffsetMs = 0;
        auto* key = static_cast<QKeyEvent*>(event);
        // Outside full screen Esc goes on to the focused widget.
        if (key->key() == Qt::Key_Escape && isFullScreen()) {
            clickFullscreen();
            return true;
        }
        // Consumed here, so a focused button or slider does not act on the same key as well.
        if (key->key() == Qt::Key_Space || key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            keyDown(key->key());
            return true;
        }
        break;
    }
    case QEvent::MouseMove: {
        m_lastInput.restart();
        m_idleOffsetMs = 0;
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPointF point = m_window->mapFromGlobal(mouse->globalPosition());
        if ((mouse->buttons() & Qt::LeftButton) && m_dragTracking) {
            const QPointF delta = point - m_lastDragPoint;
            // Updated even outside the window, so the view does not jump when the pointer comes
            // back.
            m_lastDragPoint = point;
            if (m_window->rect().contains(point.toPoint())) {
                // Upward y, as the turn expects.
                mouseDragged(delta.x(), -delta.y());
            }
        }
        mouseMoved();
        break;
    }
    case QEvent::MouseButtonPress: {
        m_lastInput.restart();
        m_idleOffsetMs = 0;
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPointF point = m_window->mapFromGlobal(mouse->globalPosition());
        // A drag turns the picture just when it began outside the bar, so moving the progress or
        // volume slider does not turn it.
        m_dragTracking = !m_controlBar->geometry().contains(point.toPoint());
        m_lastDragPoint = point;
        break;
    }
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPointF point = m_window->mapFromGlobal(mouse->globalPosition());
        // Follows the button's state, so a double click cannot enter full screen while a reset has
        // the button disabled.
        if (!m_controlBar->geometry().contains(point.toPoint()) && m_fullScreenBtn->isEnabled()) {
            clickFullscreen();
            return true;
        }
        break;
    }
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // A usual wheel notch of 120 becomes 10, which vrScaleAfterScroll turns into a step of
        // 0.25. Pixel deltas, where the device reports them, are used as they are.
        const double delta = wheel->pixelDelta().isNull() ? wheel->angleDelta().y() / 12.0 : wheel->pixelDelta().y();
        scrollWheel(delta);
        // Once per turn, not again for each parent it would travel to.
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
