/*
 * Plays clips from a list in a view with a transport bar, and steps, seeks and advances through
 * them. Starting a clip goes through resetData and loadMediaItem, which sets m_loading; the
 * controls stay locked until the engine reports playerDidStartPlay. Progress reports then refresh
 * the slider and the time labels. A stop report leads to the next clip or, once m_playNext is
 * cleared, to the delegate. The engine's reports touch widgets and are dropped when they come from
 * another thread.
 */
#include "MainModule/LoadCamDevice/MTPlayerViewController.h"

#include "Basterra/BasterraHelpers.h"
#include "Foundation/CocoaControl/View/ImageBackgroundView.h"
#include "Foundation/GlobalDefine/GlobalFunction.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "MainModule/LoadCamDevice/MTPlaySliderBar.h"
#include "MainModule/LoadCamDevice/MTPlayerView.h"
#include "MainModule/LoadCamDevice/MTPlayerViewControllerDelegate.h"
#include "Platform/Geometry.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVMediaFileInfo.h"

#include <QFileInfo>
#include <QLabel>
#include <QLoggingCategory>
#include <QThread>
#include <QToolButton>

#include <algorithm>

Q_LOGGING_CATEGORY(lcClipPlayer, "castravo.camera.player")

namespace {

constexpr double kSeekStepSeconds = 5.0;
constexpr int kBarWidth = 520;
constexpr int kBarHeight = 90;
constexpr int kButtonSide = 32;
constexpr int kButtonSpacing = 20;

// An auto-raise tool button draws the icon's Active pixmap while the pointer is over it, so the
// second image serves as the hover look. The parent owns the button.
QToolButton* imageButton(QWidget* parent, const QString& normal, const QString& down)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFixedSize(kButtonSide, kButtonSide);
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(imageNamed(normal)), QIcon::Normal);
    icon.addPixmap(QPixmap::fromImage(imageNamed(down)), QIcon::Active);
    button->setIcon(icon);
    button->setIconSize(QSize(kButtonSide, kButtonSide));
    return button;
}

} // namespace

// A null engine selects the Lumivar one; tests hand in their own. resetData must come after
// buildControls because it writes to the buttons, slider and labels made there.
MTPlayerViewController::MTPlayerViewController(std::unique_ptr<MTPlayerEngine> engine, QObject* parent)
    : QObject(parent), m_player(engine ? std::move(engine) : MTPlayerEngine::createLumivarEngine())
{
    m_view = new MTPlayerView;
    m_view->resize(720, 405);
    m_player->createPlayerRect(QRectF(0, 0, m_view->width(), m_view->height()), m_view);
    m_player->setListener(this);
    buildControls();
    resetData();
}

MTPlayerViewController::~MTPlayerViewController()
{
    // Detached first, so that no engine report reaches the controller while its view is being torn
    // down.
    m_player->setListener(nullptr);
    // The view may have gone with the window it was shown in, taking the slider along.
    if (m_view) {
        m_slider->setDelegate(nullptr);
    }
    delete m_view;
}

QWidget* MTPlayerViewController::transportBar() const
{
    return m_transportBar;
}

void MTPlayerViewController::buildControls()
{
    m_transportBar = new ImageBackgroundView(m_view);
    m_transportBar->setBackgroundImage(imageNamed(QStringLiteral("PlayControlBG")));
    m_transportBar->resize(kBarWidth, kBarHeight);
    m_closeButton = imageButton(m_view, QStringLiteral("close_normal"), QStringLiteral("close_down"));
    connect(m_closeButton, &QToolButton::clicked, this, &MTPlayerViewController::close);

    m_slider = new MTPlaySliderBar(m_transportBar);
    m_slider->setSliderLeftDistance(10);
    m_slider->setSliderRightDistance(10);
    m_slider->setPlayedSectionImage(imageNamed(QStringLiteral("play_played_bkg")));
    m_slider->setSliderImage(imageNamed(QStringLiteral("play_notplayed_bkg")));
    m_slider->setKnobImage(imageNamed(QStringLiteral("play_drag_normal")));
    m_slider->setDelegate(this);
    m_elapsedLabel = new QLabel(kMTPlayerZeroTime, m_transportBar);
    m_remainingLabel = new QLabel(kMTPlayerZeroTime, m_transportBar);
    for (QLabel* label : {m_elapsedLabel, m_remainingLabel}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, ThemeColor::commonTextColor().color());
        label->setPalette(palette);
        // The layout below reads this size back: the row height, the slider's width and the
        // buttons' position all follow from it.
        label->resize(60, 20);
    }

    m_prevButton = imageButton(m_transportBar, QStringLiteral("PrevBtn_normal"), QStringLiteral("PrevBtn_down"));
    m_backwardButton =
        imageButton(m_transportBar, QStringLiteral("BackwardBtn_normal"), QStringLiteral("BackwardBtn_down"));
    m_playButton = imageButton(m_transportBar, QStringLiteral("PlayBtn_normal"), QStringLiteral("PlayBtn_down"));
    m_forwardButton =
        imageButton(m_transportBar, QStringLiteral("ForwardBtn_normal"), QStringLiteral("ForwardBtn_down"));
    m_nextButton = imageButton(m_transportBar, QStringLiteral("NextBtn_normal"), QStringLiteral("NextBtn_down"));
    connect(m_prevButton, &QToolButton::clicked, this, &MTPlayerViewController::playPrevMeida);
    connect(m_backwardButton, &QToolButton::clicked, this, &MTPlayerViewController::clickPriviousFrameBtn);
    connect(m_playButton, &QToolButton::clicked, this, &MTPlayerViewController::clickPlayOrPauseBtn);
    connect(m_forwardButton, &QToolButton::clicked, this, &MTPlayerViewController::clickForwardFrameBtn);
    connect(m_nextButton, &QToolButton::clicked, this, &MTPlayerViewController::playNextMedia);

    // Bottom-left layout inside the bar: the time row 57 below the top, the buttons above it.
    const qreal width = kBarWidth;
    // With a 520 by 90 bar rowY is 33. The elapsed label starts at x 8, the remaining label at 520
    // - 8 - 60 - 2 = 450, and the slider takes 70 to 448 between them.
    const qreal height = kBarHeight;
    const qreal rowY = height - 57;
    const QRectF elapsed(8, rowY, m_elapsedLabel->width(), m_elapsedLabel->height());
    const QRectF remaining(width - elapsed.x() - elapsed.width() - 2, rowY, elapsed.width(), elapsed.height());
    const QRectF slider(elapsed.right() + 2, rowY, remaining.x() - 2 - (elapsed.right() + 2), elapsed.height());
    m_elapsedLabel->setGeometry(Geometry::flipped(elapsed, height).toRect());
    m_remainingLabel->setGeometry(Geometry::flipped(remaining, height).toRect());
    m_slider->setGeometry(Geometry::flipped(slider, height).toRect());
    const QList<QToolButton*> buttons = {m_prevButton, m_backwardButton, m_playButton, m_forwardButton, m_nextButton};
    // Five buttons of 32 with four gaps of 20 make 240, so the first starts at x 140 and each next
    // one 52 further. Their y is 33 + 20 + 5 = 58, which puts their upper edge at 90, exactly the
    // top of the bar; a taller row or button would be cut off.
    const qreal groupWidth = buttons.size() * kButtonSide + (buttons.size() - 1) * kButtonSpacing;
    qreal x = (width - groupWidth) / 2;
    const qreal buttonY = rowY + remaining.height() + 5;
    for (QToolButton* button : buttons) {
        button->setGeometry(Geometry::flipped(QRectF(x, buttonY, kButtonSide, kButtonSide), height).toRect());
        x += kButtonSide + kButtonSpacing;
    }
    m_view->setControls(m_transportBar, m_closeButton);
}

// Returns the controls to their idle, disabled state. It also clears m_loading, so a caller that
// starts a clip must call loadMediaItem afterwards to lock the controls again.
void MTPlayerViewController::resetData()
{
    for (QToolButton* button : {m_playButton, m_nextButton, m_prevButton, m_forwardButton, m_backwardButton}) {
        button->setEnabled(false);
    }
    m_slider->setValue(0);
    m_slider->setEnabled(false);
    m_elapsedLabel->setText(kMTPlayerZeroTime);
    m_remainingLabel->setText(kMTPlayerZeroTime);
    m_loading = false;
    // Turns the automatic advance back on after close() has switched it off.
    m_playNext = true;
}

QString MTPlayerViewController::elapsedText() const
{
    return m_elapsedLabel->text();
}
QString MTPlayerViewController::remainingText() const
{
    return m_remainingLabel->text();
}
bool MTPlayerViewController::transportEnabled() const
{
    // The next button stands for the group, which resetData and syncOtherButtons switch together.
    return m_nextButton->isEnabled();
}

void MTPlayerViewController::playMediaItem(const std::shared_ptr<IM_MediaItem>& item)
{
    // A report of this stop that arrives from the event loop while the new clip is loading does no
    // harm: playNextMedia is turned away by beginStep as long as m_loading is set.
    if (m_player->isPlay()) {
        m_player->stop();
    }
    resetData();
    if (QWidget* video = m_player->playerView()) {
        video->show();
        video->setGeometry(0, 0, m_view->width(), m_view->height());
    }
    m_player->setSilentMode(false);
    m_player->setTrimsPlayMode(true);
    m_player->setDecodeVideo(true, true);
    loadMediaItem(item);
}

void MTPlayerViewController::loadMediaItem(const std::shared_ptr<IM_MediaItem>& item)
{
    // Stays set until playerDidStartPlay; meanwhile beginStep refuses steps and syncTime shows
    // zeros.
    m_loading = true;
    m_currentItem = item;
    if (!item) {
        return;
    }
    // An item the engine already holds is not set a second time.
    if (m_player->mediaItem() != item) {
        m_player->setMediaItem(item);
    }
    if (item->hasVideo() && item->encodeParam()->VideoDisable == 0) {
        m_player->setDecodeVideo(true, true);
        // Starts the stopped engine through the same path as a click. As m_loading is set, the
        // button stays disabled with its play image until the start is reported.
        clickPlayOrPauseBtn();
    }
}

// Only builds an item and leaves the player and the list alone. The result is null when the path
// does not exist, no file info can be created or none of the files has a program.
std::shared_ptr<IM_MediaItem> MTPlayerViewController::loadMediaWithPath(const QString& path)
{
    if (!QFileInfo::exists(path)) {
        qCWarning(lcClipPlayer, "loadMediaWithPath failed %s not exist.", qUtf8Printable(path));
        return nullptr;
    }
    const std::shared_ptr<QVMediaFileInfo> info = QVMediaFileInfo::create(path);
    if (!info) {
        return nullptr;
    }
    // A source of several files gives the item of its last file with a program; a plain file is
    // its own only file.
    QList<std::shared_ptr<QVMediaFileInfo>> files;
    for (size_t i = 0; i < info->childFileCount(); ++i) {
        files << info->mediafileInfoAtchildFileIndex(i);
    }
    if (files.isEmpty()) {
        files << info;
    }
    std::shared_ptr<IM_MediaItem> item;
    for (const auto& file : files) {
        if (file && !file->programInfos().empty()) {
            // There is no break, so later files win: with programs in the first two of three
            // files, the second one's first program is returned.
            item = std::make_shared<IM_MediaItem>(file->programInfos().front(), file);
        }
    }
    return item;
}

// Changes only the spinner; m_loading, which locks the transport, is separate.
void MTPlayerViewController::startLoading()
{
    m_view->setLoadingHidden(false);
}
void MTPlayerViewController::stopLoading()
{
    m_view->setLoadingHidden(true);
}

void MTPlayerViewController::close()
{
    m_view->setLoadingHidden(true);
    // Must be cleared before the stop, or the engine's stop report would start the next clip.
    m_playNext = false;
    m_player->stop();
    // The delegate is told at once, without waiting for the engine's stop report.
    endPlayback();
}

// Picks the action from the engine's state: pause when playing, play when stopped, resume when
// paused. Without an item it does nothing.
void MTPlayerViewController::clickPlayOrPauseBtn()
{
    if (!m_player->mediaItem()) {
        return;
    }
    if (m_player->isPlay()) {
        m_player->pause();
    } else if (m_player->isStop()) {
        m_player->play();
    } else if (m_player->isPause()) {
        m_player->resume();
    }
    syncPlayButton();
}

// Common start of both steps. It refuses while a clip is loading, and with fewer than two clips,
// so a single clip is not repeated when it ends.
bool MTPlayerViewController::beginStep()
{
    if (m_loading || m_items.size() < 2) {
        return false;
    }
    // Set before stop(), so that a stop report leading back into playNextMedia fails the check
    // above and one click moves one clip.
    m_loading = true;
    m_prevButton->setEnabled(false);
    m_nextButton->setEnabled(false);
    m_player->stop();
    return true;
}

void MTPlayerViewController::playPrevMeida()
{
    if (!beginStep()) {
        return;
    }
    qsizetype i = m_items.indexOf(m_currentItem);
    // Index 0 and -1, for a clip not in the list, both wrap to the end: in a list of four, i
    // becomes 4 and the clip at 3 plays. Index 2 plays the clip at 1.
    if (i < 1) {
        i = m_items.size();
    }
    // With the engine emptied, loadMediaItem finds a different item and sets the clip anew.
    m_player->setMediaItem(nullptr);
    resetData();
    loadMediaItem(m_items.at(i - 1));
}

void MTPlayerViewController::playNextMedia()
{
    if (!beginStep()) {
        return;
    }
    // A clip not in the list gives -1 + 1 = 0 and so starts at the first. In a list of three the
    // last clip gives 3, which wraps to the first too.
    const qsizetype n = m_items.indexOf(m_currentItem) + 1;
    resetData();
    loadMediaItem(n < m_items.size() ? m_items.at(n) : m_items.first());
}

void MTPlayerViewController::seekBy(double seconds)
{
    const auto item = m_player->mediaItem();
    if (!item) {
        return;
    }
    double target = m_player->realProgressTime() + seconds;
    // In a 60 second clip, 58 + 5 = 63 overshoots and becomes 59, one second before the end. Going
    // back from 3 gives -2, which is raised to 0 below, as is the negative result for an overshoot
    // in a clip shorter than a second.
    if (target > item->length()) {
        target = item->length() - 1.0;
    }
    m_player->seekRealPlayTime(std::max(0.0, target));
}

void MTPlayerViewController::clickForwardFrameBtn()
{
    seekBy(kSeekStepSeconds);
}
void MTPlayerViewController::clickPriviousFrameBtn()
{
    seekBy(-kSeekStepSeconds);
}

void MTPlayerViewController::syncTime()
{
    const auto item = m_player->mediaItem();
    const double length = item ? item->length() : 0;
    m_slider->setMaxValue(float(length));
    // A progress report can come before the clip has started; it must neither show a position nor
    // enable the slider.
    if (m_loading) {
        m_slider->setValue(0);
        m_elapsedLabel->setText(kMTPlayerZeroTime);
        m_remainingLabel->setText(kMTPlayerZeroTime);
        m_slider->setEnabled(false);
        return;
    }
    const double elapsed = m_player->realProgressTime();
    m_slider->setValue(float(elapsed));
    m_elapsedLabel->setText(GetTimeString(elapsed));
    // At 30 seconds into a 90 second clip the labels stand for 30 and 60.
    m_remainingLabel->setText(GetTimeString(length - elapsed));
    m_slider->setEnabled(true);
}

void MTPlayerViewController::syncPlayButton()
{
    // Reads m_loading and the engine's state, so call it after either has changed.
    const bool showPlay = m_loading || m_player->isPause();
    const QString name = showPlay ? QStringLiteral("PlayBtn") : QStringLiteral("PuaseBtn");
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(imageNamed(name + QStringLiteral("_normal"))), QIcon::Normal);
    icon.addPixmap(QPixmap::fromImage(imageNamed(name + QStringLiteral("_down"))), QIcon::Active);
    m_playButton->setIcon(icon);
    m_playButton->setEnabled(!m_loading);
}

void MTPlayerViewController::syncOtherButtons()
{
    // The play button is left out because syncPlayButton sets its state along with its image.
    for (QToolButton* button : {m_nextButton, m_prevButton, m_forwardButton, m_backwardButton}) {
        button->setEnabled(!m_loading);
    }
}

void MTPlayerViewController::playerDidStartPlay()
{
    if (QThread::currentThread() != thread()) {
        qCWarning(lcClipPlayer) << "player report off the GUI thread dropped";
        return;
    }
    qCInfo(lcClipPlayer, "playerDidStartPlay");
    // Cleared before the three calls below, which all read it; otherwise they would lock the
    // controls again.
    m_loading = false;
    syncTime();
    syncPlayButton();
    syncOtherButtons();
}

void MTPlayerViewController::playerDidChangedProgress()
{
    if (QThread::currentThread() != thread()) {
        qCWarning(lcClipPlayer) << "player report off the GUI thread dropped";
        return;
    }
    syncTime();
}

void MTPlayerViewController::playerDidStop()
{
    if (QThread::currentThread() != thread()) {
        qCWarning(lcClipPlayer) << "player report off the GUI thread dropped";
        return;
    }
    qCInfo(lcClipPlayer, "playerDidStop");
    // As playNextMedia wraps around, a list of two or more clips keeps running until m_playNext is
    // cleared, as close() does.
    if (m_playNext) {
        playNextMedia();
        return;
    }
    endPlayback();
}

void MTPlayerViewController::endPlayback()
{
    if (m_delegate) {
        m_delegate->playDidStop();
    }
}

void MTPlayerViewController::playerViewDidRecreate()
{
    // The new picture view lies over the controls: raise them again.
    m_view->addControlView();
}

void MTPlayerViewController::playSliderBarDidStartDragging(PlaySliderBar*)
{
    m_player->setSeeking(true);
    // Remembers whether the drag itself paused the clip, so that one the user had paused before
    // stays paused after the drag.
    m_pausedForSeek = m_player->isPlay();
    if (m_pausedForSeek) {
        m_player->pause();
    }
}

void MTPlayerViewController::playSliderBarDidStopDragging(PlaySliderBar*)
{
    if (m_pausedForSeek) {
        m_player->resume();
        m_pausedForSeek = false;
    }
    m_player->setSeeking(false);
}

void MTPlayerViewController::playSliderBarDidChangeValue(PlaySliderBar*, float value)
{
    // The value is in seconds, because syncTime sets the slider's maximum to the clip's length:
    // halfway through a 90 second clip it is 45.
    m_player->seekVirtualPlayTime(value);
}
