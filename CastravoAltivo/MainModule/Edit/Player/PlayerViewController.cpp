/*
 * Runs the preview: it lays out the source and output pictures, the control bar and the
 * full-screen bar, and connects them to one effect player. initPlayerWithOptionHeight must come
 * before resetMediaItem, because the player is created there. Commands go from buttons, keys and
 * sliders to the player; its reports come back and update the buttons, both sliders and the
 * delegate. m_loading spans the time from a new item until it starts or fails, and holds back
 * seeks, progress reports and item switching. Resize events caught by the event filter drive the
 * layout, which depends on trim mode, the bar height and whether the output view is in full
 * screen.
 */
#include "MainModule/Edit/Player/PlayerViewController.h"

#include "DataModule/Converter/Model/External/IM_MediaItem+Extended.h"
#include "Foundation/CocoaControl/Control/QVHoverButton.h"
#include "Foundation/CocoaControl/View/BackgroundView.h"
#include "Foundation/CocoaControl/View/EditBackgroundView.h"
#include "Foundation/CocoaControl/View/MusicCoverImageView.h"
#include "Foundation/Common/SnapshotFolder.h"
#include "Foundation/GlobalDefine/GlobalFunction.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/UIManager/UIManager.h"
#include "MainModule/Edit/Player/PlayerBackgroundView.h"
#include "MainModule/Edit/Player/PlayerProgressView.h"
#include "MainModule/Edit/Player/PlayerViewControllerDelegate.h"

#include "Basterra/IM_Logger.h"
#include "Lumivar/Widgets/IM_EffectPlayer.h"
#include "Questrel/IM_MediaItem.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

const QString kAudioCoverImage = QStringLiteral("AudioCover");
const QString kIsBurnKey = QStringLiteral("IsBurn");

constexpr int kButtonGap = 8;
constexpr int kSliderGap = 12;
constexpr int kSliderRightMargin = 24;
constexpr int kFullBarWidth = 560;
constexpr int kFullBarHeight = 44;
constexpr int kFullBarBottom = 50;

// The player works in seconds and the sliders in milliseconds. Fractions are cut, not rounded:
// 1.2345 s gives 1234.
int64_t toMs(double seconds)
{
    return int64_t(std::trunc(seconds * 1000.0));
}

QVHoverButton* makeButton(QWidget* parent, const QString& slice, const QString& tip)
{
    auto* button = new QVHoverButton(parent);
    const QImage image = UIManager::sliceNamedInMain(slice);
    button->setImage(image);
    button->setHoverImage(image);
    button->setAlphaValue(1.0);
    // The button never takes the focus, so a click on it does not take the keys away from the
    // output view.
    button->setFocusPolicy(Qt::NoFocus);
    // The fallback size keeps the bar layouts working when the picture is not found, as they place
    // each button by its neighbour's width.
    button->resize(image.isNull() ? QSize(20, 20) : image.size());
    button->setToolTip(tip);
    return button;
}

// Changes the pictures but not the size, so the bar needs no new layout when play turns into
// pause.
void setButtonImage(QVHoverButton* button, const QString& slice)
{
    const QImage image = UIManager::sliceNamedInMain(slice);
    button->setImage(image);
    button->setHoverImage(image);
}

} // namespace

PlayerViewController::PlayerViewController(QObject* parent) : QObject(parent)
{
    buildViews();
    // One start hides the bar once; showFullScreenControllerView starts the timer again each time
    // it shows the bar.
    m_fullBarHide.setSingleShot(true);
    m_fullBarHide.setInterval(kFullScreenBarHideMs);
    connect(&m_fullBarHide, &QTimer::timeout, this, [this] {
        if (m_fullBar) {
            m_fullBar->hide();
        }
    });
}

PlayerViewController::~PlayerViewController()
{
    IM_Logger::share().logDebug("%s Enter", __func__);
    m_fullBarHide.stop();
    // The views are children of m_view: when an owner deleted it first, they are gone too.
    if (m_view) {
        // Goes first, while the delegate and the player are still there: it moves the output view
        // from the full-screen window back under m_outputHost. Otherwise the view would be
        // destroyed together with that window below.
        m_outputView->playerExitFullScreenMode();
        // The views can outlive this object when m_view has a parent, so they must stop calling
        // it.
        m_outputView->setDelegate(nullptr);
        m_progressBar->setDelegate(nullptr);
        m_fullProgressBar->setDelegate(nullptr);
        m_outputHost->setDelegate(nullptr);
        m_controlBar->setDelegate(nullptr);
    }
    if (m_effectPlayer) {
        // Detached before stop(), because playerDidStop would otherwise start and pause the player
        // again in the middle of the teardown.
        m_effectPlayer->setDelegate(nullptr);
        m_effectPlayer->setLoadDelegate(nullptr);
        m_effectPlayer->stop();
        m_effectPlayer->setMediaItem(nullptr);
        // Deleted before the views it was given to draw in.
        delete m_effectPlayer;
        m_effectPlayer = nullptr;
    }
    m_mediaItem.reset();
    m_mediaItemArray.clear();
    // This window has no parent, so nothing else would delete it.
    delete m_fullScreenWindow;
    // A view that was placed in a parent widget is left for that parent to delete.
    if (m_view && !m_view->parent()) {
        delete m_view;
    }
    IM_Logger::share().logDebug("%s Leave", __func__);
}

void PlayerViewController::buildViews()
{
    m_view = new QWidget;
    m_view->resize(640, 400);
    // The filter is installed on the root, the output host and the output view; eventFilter reacts
    // to their resizes.
    m_view->installEventFilter(this);

    m_sourceView = new EditBackgroundView(m_view);
    m_sourceView->setBackgroundColor(Qt::black);
    m_outputHost = new EditBackgroundView(m_view);
    m_outputHost->setBackgroundColor(Qt::black);
    m_outputHost->setDelegate(this);
    m_outputHost->installEventFilter(this);

    m_outputView = new PlayerBackgroundView(m_outputHost);
    m_outputView->setFillColor(Qt::black);
    m_outputView->setDelegate(this);
    m_outputView->setNeedFullScreenMode(true);
    m_outputView->installEventFilter(this);

    m_controlBar = new EditBackgroundView(m_outputHost);
    m_controlBar->setBackgroundColor(QColor(0, 0, 0, 128));
    m_controlBar->setDelegate(this);
    // Hidden until placeControlBar has worked out its position and shows it.
    m_controlBar->hide();

    m_playBtn = makeButton(m_controlBar, QStringLiteral("Slice-picture-360_"), tr("Play"));
    m_previousBtn = makeButton(m_controlBar, QStringLiteral("Slice-picture-364_"), tr("Previous"));
    m_nextBtn = makeButton(m_controlBar, QStringLiteral("Slice-picture-366_"), tr("Next"));
    m_previousFrameBtn = makeButton(m_controlBar, QStringLiteral("Slice-picture-364_"), tr("Previous Frame"));
    m_nextFrameBtn = makeButton(m_controlBar, QStringLiteral("Slice-picture-366_"), tr("Next Frame"));
    m_snapshotBtn = makeButton(m_controlBar, QStringLiteral("Slice-picture-212_"), tr("Snapshot"));
    m_snapshotBtn->hide();
    m_fullScreenBtn = makeButton(m_controlBar, QStringLiteral("Slice-picture-212_"), QString());
    m_progressBar = new PlayerProgressView(m_controlBar);
    m_progressBar->setDelegate(this);

    // A child of the output view, so it travels with it into the full-screen window.
    m_fullBar = new BackgroundView(m_outputView);
    m_fullBar->setBackgroundColor(ThemeColor::fullscreenPlayerOptionViewBGColor());
    m_fullBar->setBoundsToMask(15);
    m_fullBar->setCornerRadius(3);
    m_fullBar->resize(kFullBarWidth, kFullBarHeight);
    m_fullBar->hide();
    m_fullPlayBtn = makeButton(m_fullBar, QStringLiteral("Slice-picture-360_"), tr("Play"));
    m_fullPreviousBtn = makeButton(m_fullBar, QStringLiteral("Slice-picture-364_"), tr("Previous"));
    m_fullNextBtn = makeButton(m_fullBar, QStringLiteral("Slice-picture-366_"), tr("Next"));
    m_fullPreviousFrameBtn = makeButton(m_fullBar, QStringLiteral("Slice-picture-364_"), tr("Previous Frame"));
    m_fullNextFrameBtn = makeButton(m_fullBar, QStringLiteral("Slice-picture-366_"), tr("Next Frame"));
    m_exitFullScreenBtn = makeButton(m_fullBar, QStringLiteral("Slice-picture-633_"), QString());
    m_fullProgressBar = new PlayerProgressView(m_fullBar);
    m_fullProgressBar->setDelegate(this);

    // Each control exists once per bar, and both copies call the same method, so the two bars
    // cannot behave differently.
    for (QVHoverButton* play : {m_playBtn, m_fullPlayBtn}) {
        connect(play, &QAbstractButton::clicked, this, [this] { playOrPause(); });
    }
    for (QVHoverButton* button : {m_previousBtn, m_fullPreviousBtn}) {
        connect(button, &QAbstractButton::clicked, this, [this] { back(); });
    }
    for (QVHoverButton* button : {m_nextBtn, m_fullNextBtn}) {
        connect(button, &QAbstractButton::clicked, this, [this] { next(); });
    }
    for (QVHoverButton* button : {m_previousFrameBtn, m_fullPreviousFrameBtn}) {
        connect(button, &QAbstractButton::clicked, this, [this] { backFrame(); });
    }
    for (QVHoverButton* button : {m_nextFrameBtn, m_fullNextFrameBtn}) {
        connect(button, &QAbstractButton::clicked, this, [this] { nextFrame(); });
    }
    connect(m_snapshotBtn, &QAbstractButton::clicked, this, [this] { snapshot(); });
    connect(m_fullScreenBtn, &QAbstractButton::clicked, this, [this] { fullScreen(); });
    connect(m_exitFullScreenBtn, &QAbstractButton::clicked, this, [this] { exitFullScreen(); });
    // There is no player yet, so this shows the Play picture.
    updateButtons();
}

void PlayerViewController::initPlayerWithOptionHeight(uint64_t height, bool trim)
{
    IM_Logger::share().logDebug("%s Enter", __func__);
    // The player is created once. A later call changes neither the mode nor the bar height.
    if (m_effectPlayer) {
        IM_Logger::share().logError("%s effectPlayer has init!", __func__);
        return;
    }
    // A height of 0, or one that the output host does not exceed, leaves m_optionHeight unchanged.
    // With a host 400 high, 40 is taken and 400 is not.
    if (height != 0 && uint64_t(m_outputHost->height()) > height) {
        m_optionHeight = height;
    }
    m_trimMode = trim;
    // Trim mode offers frame steps and normal mode offers item steps. The two pairs share the same
    // places in the bars, so only one may be visible.
    for (QVHoverButton* button : {m_previousBtn, m_nextBtn, m_fullPreviousBtn, m_fullNextBtn}) {
        button->setVisible(!trim);
    }
    for (QVHoverButton* button : {m_previousFrameBtn, m_nextFrameBtn, m_fullPreviousFrameBtn, m_fullNextFrameBtn}) {
        button->setVisible(trim);
    }
    m_sourceView->setVisible(!trim);
    // Must run before the player is created, since the player is given the rectangles of these
    // views.
    layoutRoot();

    // In trim mode the source view is hidden, and the player gets no view to draw the source in.
    if (trim) {
        m_effectPlayer = new IM_EffectPlayer(QRectF(m_outputView->rect()), m_outputView, QRectF(), nullptr, this);
    } else {
        m_effectPlayer = new IM_EffectPlayer(QRectF(m_outputView->rect()), m_outputView, QRectF(m_sourceView->rect()),
                                             m_sourceView, this);
    }
    for (QWidget* picture : {m_effectPlayer->playerView(), m_effectPlayer->sourcePlayerView()}) {
        if (picture) {
            // The views under the picture take the mouse and the keys.
            picture->setAttribute(Qt::WA_TransparentForMouseEvents);
            picture->setFocusPolicy(Qt::NoFocus);
        }
    }
    // Lies over the picture in the output view. It ignores the mouse so that clicks still reach
    // the output view beneath.
    m_coverView = new MusicCoverImageView(m_outputView);
    m_coverView->setGeometry(m_outputView->rect());
    m_coverView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_effectPlayer->setPlayerCoverView(m_coverView);
    m_effectPlayer->setDelegate(this);
    m_effectPlayer->setLoadDelegate(this);
    m_effectPlayer->setRepeatPlay(false);
    m_effectPlayer->setSilentMode(false);
    m_effectPlayer->set3DDisplay(false);
    // The picture and cover were created later and would lie on top of the bar, so it is raised
    // above them.
    m_fullBar->raise();
    m_controlBar->raise();
    IM_Logger::share().logDebug("%s Leave", __func__);
}

void PlayerViewController::layoutRoot()
{
    if (!m_view) {
        return;
    }
    const QRect bounds = m_view->rect();
    if (m_trimMode) {
        m_outputHost->setGeometry(bounds);
    } else {
        // Leaves two pixels between the halves. For a width of 640 the source covers 0 to 318 and
        // the output 321 to 639; an odd extra pixel goes to the output.
        const int half = bounds.width() / 2;
        m_sourceView->setGeometry(0, 0, half - 1, bounds.height());
        m_outputHost->setGeometry(half + 1, 0, bounds.width() - half - 1, bounds.height());
    }
    // Called directly because a host whose size did not change raises no resize event.
    layoutOutputHost();
}

void PlayerViewController::layoutOutputHost()
{
    // In full screen the output view belongs to another window and must keep that window's size.
    // Otherwise it gets what the bar leaves: a host 400 high with a bar of 40 gives 360.
    if (!isFullScreen()) {
        const int bar = int(m_optionHeight);
        m_outputView->setGeometry(0, 0, m_outputHost->width(), std::max(0, m_outputHost->height() - bar));
    }
    // The source picture is fitted here; the output picture is fitted by eventFilter when the
    // output view resizes.
    if (m_effectPlayer && m_effectPlayer->sourcePlayerView()) {
        m_effectPlayer->sourcePlayerView()->setGeometry(m_sourceView->rect());
    }
    placeControlBar();
}

void PlayerViewController::layoutControlBar()
{
    const int h = m_controlBar->height();
    auto centre = [h](QWidget* w, int x) { w->move(x, (h - w->height()) / 2); };
    int x = 12;
    centre(m_playBtn, x);
    // QRect::right() is the last pixel inside, hence the + 1. A button 20 wide at 12 ends at 31,
    // and the next one starts at 40.
    x = m_playBtn->geometry().right() + 1 + kButtonGap;
    // The item and frame buttons use the same slices, so they are equally wide, and the positions
    // that follow hold for either pair.
    centre(m_previousBtn, x);
    centre(m_previousFrameBtn, x);
    x = m_previousBtn->geometry().right() + 1 + kButtonGap;
    centre(m_nextBtn, x);
    centre(m_nextFrameBtn, x);
    x = m_nextBtn->geometry().right() + 1 + kSliderGap;
    const int right = m_controlBar->width() - kSliderRightMargin;
    // On a narrow bar the slider shrinks to width 0 instead of getting a negative width.
    m_progressBar->setGeometry(x, (h - 20) / 2, std::max(0, right - x), 20);
    // Sits in the margin right of the slider: a button 20 wide starts 22 pixels from the edge,
    // inside the 24 that are kept free.
    centre(m_fullScreenBtn, m_controlBar->width() - m_fullScreenBtn->width() - 2);
}

void PlayerViewController::layoutFullScreenBar()
{
    const int h = m_fullBar->height();
    auto centre = [h](QWidget* w, int x) { w->move(x, (h - w->height()) / 2); };
    int x = 12;
    centre(m_fullPlayBtn, x);
    x = m_fullPlayBtn->geometry().right() + 1 + kButtonGap;
    centre(m_fullPreviousBtn, x);
    centre(m_fullPreviousFrameBtn, x);
    x = m_fullPreviousBtn->geometry().right() + 1 + kButtonGap;
    centre(m_fullNextBtn, x);
    centre(m_fullNextFrameBtn, x);
    x = m_fullNextBtn->geometry().right() + 1 + kSliderGap;
    // The exit button's width is added to the margin here. With the button ending 12 pixels from
    // the edge, 12 remain between it and the slider.
    const int right = m_fullBar->width() - kSliderRightMargin - m_exitFullScreenBtn->width();
    m_fullProgressBar->setGeometry(x, (h - 20) / 2, std::max(0, right - x), 20);
    centre(m_exitFullScreenBtn, m_fullBar->width() - m_exitFullScreenBtn->width() - 12);
}

// As wide as the picture (or the cover's picture) and centred under the drawing view.
void PlayerViewController::placeControlBar()
{
    // In full screen the output view is not a descendant of m_outputHost, and the mapTo call below
    // requires that it is.
    if (!m_controlBar || isFullScreen()) {
        return;
    }
    // Before the player exists, the output view itself stands in for the drawing view.
    QWidget* drawing = m_effectPlayer && m_effectPlayer->playerView() ? m_effectPlayer->playerView() : m_outputView;
    const QRect drawn(drawing->mapTo(m_outputHost, QPoint(0, 0)), drawing->size());
    int width = drawn.width();
    const bool video = m_mediaItem && m_mediaItem->hasVideo();
    // Without video the bar takes the width of the cover's picture; in trim mode with video it
    // takes the width of the displayed image. An empty region leaves the full width of the drawing
    // view.
    if (m_mediaItem && !video && m_coverView && m_coverView->regionRect().width() > 0) {
        width = int(m_coverView->regionRect().width());
    } else if (m_trimMode && video && m_effectPlayer) {
        const tagRECT region = m_effectPlayer->getImageDisplayRegion(0);
        if (region.right - region.left > 0) {
            width = region.right - region.left;
        }
    }
    // Centres the bar: a picture 300 wide in a view 400 wide starts at 50. The row after the
    // view's last one is the bar's top.
    const int x = drawn.left() + (drawn.width() - width) / 2;
    m_controlBar->setGeometry(x, drawn.bottom() + 1, width, int(m_optionHeight));
    layoutControlBar();
    m_controlBar->show();
    m_controlBar->raise();
    m_controlBar->update();
}

void PlayerViewController::resetOptionWindowAndTrackRect()
{
    if (!isFullScreen()) {
        placeControlBar();
    }
}

void PlayerViewController::resetMediaItem(const std::shared_ptr<IM_MediaItem>& item)
{
    if (!m_effectPlayer || !item) {
        IM_Logger::share().logError("%s effectPlayer not init or Param error!", __func__);
        return;
    }
    m_barPlaced = false;
    // Stays set until playerDidStartPlay, or a load error in playerDidLoadFile, clears it.
    m_loading = true;
    m_frameStepped = false;
    m_mediaItem = item;
    m_effectPlayer->setMediaItem(item);
    m_effectPlayer->setDecodeVideo(item->hasVideo(), true);
    // Must come before length() and currentPosition(), which pick the virtual or the real timeline
    // by this mode.
    m_effectPlayer->setTrimsPlayMode(true);
    m_effectPlayer->setRepeatPlay(false);
    const int64_t lengthMs = toMs(length());
    const int64_t posMs = toMs(currentPosition());
    for (PlayerProgressView* bar : {m_progressBar, m_fullProgressBar}) {
        bar->setLength(lengthMs);
        bar->setPos(posMs);
    }
    // Stays null for an item with video. Otherwise the item's own picture is tried first and the
    // stock cover is the fallback.
    QImage cover;
    if (!item->hasVideo()) {
        cover = coverPicture(MediaItemExtended::getImageWithMediaItemAndSize(*item, QSize(120, 120)));
        if (cover.isNull()) {
            cover = imageNamed(kAudioCoverImage);
        }
    }
    m_coverView->setMusicCoverImg(cover);
    // Stepping and the sliders come back when the item starts or fails to load, so switches cannot
    // pile up during loading.
    setItemStepEnabled(false);
    updateButtons();
}

QImage PlayerViewController::coverPicture(const QImage& picture)
{
    if (picture.isNull()) {
        return picture;
    }
    const QSize size = picture.size();
    // Sizes from 150x120 to 300x240 are kept as they are. Anything outside in either direction
    // becomes exactly 120x120 without keeping its proportions: 200x150 stays, while 400x200 is
    // squeezed to 120x120.
    if (size.width() < 150 || size.width() > 300 || size.height() < 120 || size.height() > 240) {
        return picture.scaled(120, 120, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return picture;
}

void PlayerViewController::resetMediaItemArray(const QList<std::shared_ptr<IM_MediaItem>>& items)
{
    m_mediaItemArray = items;
}

void PlayerViewController::updateTrimsInfo()
{
    if (!m_effectPlayer) {
        return;
    }
    // The player has to take in the new trims first, because the length read next comes from it.
    m_effectPlayer->updateTrimsInfo();
    const int64_t lengthMs = toMs(length());
    for (PlayerProgressView* bar : {m_progressBar, m_fullProgressBar}) {
        bar->setLength(lengthMs);
    }
}

void PlayerViewController::updateCoverImgViewInfo()
{
    if (m_coverView) {
        m_coverView->update();
    }
}

// ---- playback

bool PlayerViewController::isPlay() const
{
    return m_effectPlayer && m_effectPlayer->isPlay();
}

// All three state queries answer false when there is no player, so "not playing" does not imply
// "stopped".
bool PlayerViewController::isStop() const
{
    return m_effectPlayer && m_effectPlayer->isStop();
}

bool PlayerViewController::isPause() const
{
    return m_effectPlayer && m_effectPlayer->isPause();
}

// The output view's flag is the only record of full screen, so the controller cannot disagree with
// it.
bool PlayerViewController::isFullScreen() const
{
    return m_outputView && m_outputView->isFullScreenMode();
}

bool PlayerViewController::isBurn() const
{
    return m_mediaItem && m_mediaItem->value(kIsBurnKey).toBool();
}

double PlayerViewController::length() const
{
    if (!m_effectPlayer || !m_mediaItem) {
        return 0;
    }
    // In seconds, on the same timeline that currentPosition() and seek() choose, so that positions
    // and length can be compared.
    return m_effectPlayer->trimsPlayMode() ? m_effectPlayer->virtualLength() : m_effectPlayer->length();
}

double PlayerViewController::currentPosition() const
{
    if (!m_effectPlayer) {
        return 0;
    }
    return m_effectPlayer->trimsPlayMode() ? m_effectPlayer->virtualProgressTime()
                                           : m_effectPlayer->realProgressTime();
}

void PlayerViewController::playOrPause()
{
    if (!m_effectPlayer || !m_mediaItem) {
        return;
    }
    // Playing pauses, paused resumes, and any other state starts with play().
    if (m_effectPlayer->isPlay()) {
        m_effectPlayer->pause();
    } else if (m_effectPlayer->isPause()) {
        if (m_frameStepped) {
            // Frame steps leave the decoders ahead of the shown picture: start again from it.
            m_effectPlayer->setSeeking(true);
            const double at = currentPosition();
            if (m_effectPlayer->trimsPlayMode()) {
                m_effectPlayer->seekVirtualPlayTime(at);
            } else {
                m_effectPlayer->seekRealPlayTime(at);
            }
            m_effectPlayer->setSeeking(false);
            m_frameStepped = false;
        }
        m_effectPlayer->resume();
    } else {
        m_effectPlayer->play();
    }
    updateButtons();
}

void PlayerViewController::stop()
{
    if (m_effectPlayer) {
        // If the player reports this stop, playerDidStop starts and pauses it again to keep a
        // picture; stopAndClear avoids that.
        m_effectPlayer->stop();
    }
}

void PlayerViewController::stopAndClear()
{
    IM_Logger::share().logDebug("%s Enter", __func__);
    // Cleared before stop(), because playerDidStop restarts the player only while an item is set.
    m_mediaItem.reset();
    if (m_effectPlayer) {
        m_effectPlayer->stop();
        m_effectPlayer->setMediaItem(nullptr);
    }
    m_loading = false;
    IM_Logger::share().logDebug("%s Leave", __func__);
}

void PlayerViewController::switchToItem(int offset)
{
    // A switch is refused while the last one is still loading, or when there is no other item to
    // go to.
    if (m_loading || m_mediaItemArray.size() < 2) {
        return;
    }
    const qsizetype count = m_mediaItemArray.size();
    const qsizetype current = m_mediaItemArray.indexOf(m_mediaItem);
    qsizetype target;
    // Only the sign of the offset counts, and the ends wrap. With three items, back from index 0
    // gives 2 and next from 2 gives 0. A current item that is not in the list has index -1: back
    // then gives the last item and next the first.
    if (offset < 0) {
        target = current <= 0 ? count - 1 : current - 1;
    } else {
        target = (current < 0 || current >= count - 1) ? 0 : current + 1;
    }
    if (!m_delegate || !m_delegate->answersChangedMediaItem()) {
        return;
    }
    // The delegate decides and may refuse. m_mediaItem is not changed here; a new item comes in
    // through resetMediaItem.
    if (!m_delegate->playerViewCtrlChangedMediaItem(this, m_mediaItemArray.at(target))) {
        IM_Logger::share().logInfo("%s Cancel changedMediaItem", __func__);
        return;
    }
    setItemStepEnabled(false);
}

bool PlayerViewController::back()
{
    switchToItem(-1);
    // True even when nothing was switched, so the output view treats the arrow key as taken and
    // does not pass it to its parent.
    return true;
}

bool PlayerViewController::next()
{
    switchToItem(1);
    return true;
}

void PlayerViewController::backFrame()
{
    frameSeek(false);
}

void PlayerViewController::nextFrame()
{
    frameSeek(true);
}

void PlayerViewController::frameSeek(bool forward)
{
    if (!m_effectPlayer || !m_mediaItem || !m_mediaItem->hasVideo()) {
        return;
    }
    // Pausing through playOrPause also updates the buttons.
    if (m_effectPlayer->isPlay()) {
        playOrPause();
    }
    // Makes the next resume in playOrPause seek to the shown position first.
    m_frameStepped = true;
    if (forward) {
        m_effectPlayer->forward();
    } else {
        m_effectPlayer->backwark();
    }
}

void PlayerViewController::seek(double seconds, bool autoPlay)
{
    if (!m_effectPlayer || !m_mediaItem) {
        return;
    }
    // Only the lower end is limited here; the slider's handler limits the upper end itself.
    const double at = std::max(0.0, seconds);
    // While an item is loading the player is not touched, but the sliders and the delegate still
    // get the position.
    if (!m_loading) {
        if (m_effectPlayer->trimsPlayMode()) {
            m_effectPlayer->seekVirtualPlayTime(at);
        } else {
            m_effectPlayer->seekRealPlayTime(at);
        }
        // A paused player resumes and a stopped one starts; one that is already playing is left
        // alone.
        if (autoPlay) {
            if (m_effectPlayer->isPause()) {
                m_effectPlayer->resume();
            } else if (m_effectPlayer->isStop()) {
                m_effectPlayer->play();
            }
            updateButtons();
        }
    }
    showPosition(at);
}

// Queued, so the sliders and the delegate are updated from the event loop and not inside the
// caller, which may be a player report or a slider's own callback.
void PlayerViewController::showPosition(double seconds)
{
    QPointer<PlayerViewController> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, seconds] {
            if (!self) {
                return;
            }
            // Both sliders are kept in step, so changing to or from full screen shows the right
            // position at once.
            for (PlayerProgressView* bar : {self->m_progressBar, self->m_fullProgressBar}) {
                bar->setPos(toMs(seconds));
            }
            if (self->m_delegate) {
                self->m_delegate->playerViewCtrlChangedProgressTime(self, seconds);
            }
        },
        Qt::QueuedConnection);
}

// ---- slider

void PlayerViewController::CustomSliderBarChangePosValue(CustomSliderBar*, int64_t pos)
{
    // With a length of 10 s, a position of 12000 becomes 10.0. The inner max keeps the upper bound
    // from falling below 0, as std::clamp requires.
    const double at = std::clamp(double(pos) / 1000.0, 0.0, std::max(0.0, length()));
    seek(at, false);
}

void PlayerViewController::CustomSliderBarDragStateChanged(CustomSliderBar*, bool dragging, int64_t)
{
    if (!m_effectPlayer) {
        return;
    }
    if (dragging) {
        m_effectPlayer->setSeeking(true);
        // Remembers that the drag caused the pause, so that releasing the slider does not start a
        // preview the user had paused.
        if (m_effectPlayer->isPlay()) {
            m_effectPlayer->pause();
            m_pausedForDrag = true;
        }
    } else {
        if (m_pausedForDrag) {
            m_effectPlayer->resume();
        }
        m_effectPlayer->setSeeking(false);
        m_pausedForDrag = false;
    }
    updateButtons();
}

// ---- player reports

void PlayerViewController::playerDidStartPlay(IM_Player* player)
{
    // Reports from a player other than the one in use are ignored, here and in the other reports.
    if (player != m_effectPlayer) {
        return;
    }
    m_loading = false;
    setItemStepEnabled(true);
    updateButtons();
    if (m_delegate) {
        m_delegate->playerViewCtrlDidStartPlay(this);
    }
}

void PlayerViewController::playerDidChangedProgress(IM_Player* player)
{
    // A report that arrives before the new item has started must not move the sliders.
    if (player != m_effectPlayer || m_loading) {
        return;
    }
    // The first report of an item fits the bar to the picture. In full screen the flag is set
    // without placing the bar, because leaving full screen places it and clears the flag again.
    if (!m_barPlaced) {
        if (!isFullScreen()) {
            placeControlBar();
        }
        m_barPlaced = true;
    }
    showPosition(currentPosition());
}

void PlayerViewController::playerDidStop(IM_Player* player)
{
    if (player != m_effectPlayer) {
        return;
    }
    IM_Logger::share().logDebug("%s Enter", __func__);
    m_effectPlayer->setSilentMode(true);
    // Both must be set: stopAndClear removes the controller's item first, so that its stop does
    // not restart anything.
    if (m_mediaItem && m_effectPlayer->mediaItem()) {
        // Keeps a still picture in the views after the end.
        m_effectPlayer->play();
        m_effectPlayer->pause();
    }
    m_effectPlayer->setSilentMode(false);
    updateButtons();
}

void PlayerViewController::playerDidLoadFile(IM_Player* player, const QString& error)
{
    // An empty error means there is nothing to handle here; a successful load is finished by
    // playerDidStartPlay.
    if (player != m_effectPlayer || error.isEmpty()) {
        return;
    }
    // The preview stays empty and usable: nothing will start, so nothing is loading any more.
    IM_Logger::share().logError("%s %s", __func__, qUtf8Printable(error));
    m_loading = false;
    // Lets the user step on to another item after a file that failed.
    setItemStepEnabled(true);
    updateButtons();
}

// ---- buttons

void PlayerViewController::setItemStepEnabled(bool enabled)
{
    // The list type is written out because buttons and sliders are different pointer types, from
    // which no common type could be deduced.
    for (QWidget* widget : std::initializer_list<QWidget*>{m_previousBtn, m_nextBtn, m_fullPreviousBtn, m_fullNextBtn,
                                                           m_progressBar, m_fullProgressBar}) {
        widget->setEnabled(enabled);
    }
}

void PlayerViewController::updateButtons()
{
    // The state is read from the player each time, so this must be called after every action that
    // may start or pause it.
    const bool playing = isPlay();
    if (m_trimMode) {
        setButtonImage(m_playBtn, playing ? QStringLiteral("Slice-picture-362_") : QStringLiteral("Slice-picture-360_"));
    } else {
        setButtonImage(m_playBtn, playing ? QStringLiteral("Slice-picture-378_") : QStringLiteral("Slice-picture-374_"));
    }
    setButtonImage(m_fullPlayBtn, playing ? QStringLiteral("Slice-picture-362_") : QStringLiteral("Slice-picture-360_"));
    for (QVHoverButton* play : {m_playBtn, m_fullPlayBtn}) {
        play->setToolTip(playing ? tr("Pause") : tr("Play"));
    }
}

// ---- full screen

void PlayerViewController::fullScreen()
{
    IM_Logger::share().logDebug("%s Enter", __func__);
    if (!isFullScreen()) {
        // Only the view's state is changed from here; the move to the other window happens when it
        // calls back playerFullScreenChange.
        m_outputView->playerEnterFullScreenMode();
    }
}

void PlayerViewController::exitFullScreen()
{
    IM_Logger::share().logDebug("%s Enter", __func__);
    m_outputView->playerExitFullScreenMode();
}

void PlayerViewController::playerFullScreenChange()
{
    // The view has already changed its flag, so the flag tells which direction to carry out.
    if (isFullScreen()) {
        // Created on first use, then hidden and reused.
        if (!m_fullScreenWindow) {
            m_fullScreenWindow = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
            m_fullScreenWindow->setAttribute(Qt::WA_DeleteOnClose, false);
        }
        // Uses the screen that shows the preview, and the primary screen when that is unknown.
        QScreen* screen = m_view && m_view->screen() ? m_view->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            m_fullScreenWindow->setGeometry(screen->geometry());
        }
        m_outputView->setParent(m_fullScreenWindow);
        m_outputView->setGeometry(m_fullScreenWindow->rect());
        // setParent hides a widget, so it has to be shown again after each move.
        m_outputView->show();
        m_fullScreenWindow->showFullScreen();
        m_fullScreenWindow->raise();
        m_fullScreenWindow->activateWindow();
        // Without the focus, the output view would not get the keys that control the preview in
        // full screen.
        m_outputView->setFocus(Qt::OtherFocusReason);
        m_controlBar->hide();
        showFullScreenControllerView();
        return;
    }
    m_fullBarHide.stop();
    m_fullBar->hide();
    // Moved back before the window is hidden, so the output view is again a child of the host when
    // the bar is placed against it.
    m_outputView->setParent(m_outputHost);
    m_outputView->setGeometry(0, 0, m_outputHost->width(), std::max(0, m_outputHost->height() - int(m_optionHeight)));
    m_outputView->show();
    if (m_fullScreenWindow) {
        m_fullScreenWindow->hide();
    }
    // Works only because the full-screen flag is already false. Clearing m_barPlaced afterwards
    // makes the next progress report fit the bar once more.
    placeControlBar();
    m_barPlaced = false;
}

void PlayerViewController::showFullScreenControllerView()
{
    // Moves while the bar is visible do not restart the timer: the bar hides after its interval,
    // and the next move shows it again.
    if (!isFullScreen() || m_fullBar->isVisible()) {
        return;
    }
    m_fullBarHide.stop();
    m_fullBar->setParent(m_outputView);
    // A view narrower than 560 gets a bar of its own width. In one of 1920x1080 the bar is placed
    // at 680, 986.
    const int width = std::min(kFullBarWidth, m_outputView->width());
    m_fullBar->setGeometry((m_outputView->width() - width) / 2, m_outputView->height() - kFullBarBottom - kFullBarHeight,
                           width, kFullBarHeight);
    // Needs the size set just above, since it places the slider and the exit button from the right
    // edge.
    layoutFullScreenBar();
    m_fullBar->show();
    m_fullBar->raise();
    m_fullBarHide.start();
}

bool PlayerViewController::backgroundViewWillExitFullScreenToPausePlayer()
{
    // True only if playback was running, so a preview paused by the user stays paused after full
    // screen.
    if (m_effectPlayer && m_effectPlayer->isPlay()) {
        m_effectPlayer->pause();
        updateButtons();
        return true;
    }
    return false;
}

void PlayerViewController::backgroundViewToResumePlayerAfterExitFullScreenMode()
{
    // Resumes only from a pause; if the state has changed in between, nothing is done.
    if (m_effectPlayer && m_effectPlayer->isPause()) {
        m_effectPlayer->resume();
        updateButtons();
    }
}

// ---- snapshot

QString PlayerViewController::snapshot()
{
    if (!m_effectPlayer || !m_mediaItem) {
        return {};
    }
    const QString folder = SnapshotFolder::resolvedFolder();
    const auto item = m_effectPlayer->mediaItem();
    // Cuts only the last extension: "a.b.mp4" gives "a.b".
    const QString base = item ? QFileInfo(item->dstName()).completeBaseName() : QString();
    const QString path = SnapshotFolder::GetSnapshotName(folder, base, QStringLiteral(".jpg"));
    if (path.isEmpty() || !SnapshotFolder::makeSureFolder(folder)) {
        return {};
    }
    return m_effectPlayer->snapToFile(path, 1) ? path : QString();
}

// ---- geometry

bool PlayerViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == m_view) {
            layoutRoot();
        } else if (watched == m_outputHost) {
            layoutOutputHost();
        } else if (watched == m_outputView) {
            // The picture and cover follow the output view in full screen too, where
            // placeControlBar returns at once.
            if (m_effectPlayer && m_effectPlayer->playerView()) {
                m_effectPlayer->playerView()->setGeometry(m_outputView->rect());
            }
            if (m_coverView) {
                m_coverView->setGeometry(m_outputView->rect());
            }
            placeControlBar();
        }
    }
    // The event is observed and not consumed, so the widget still handles its own resize.
    return QObject::eventFilter(watched, event);
}

// Call it once per window: Qt treats the same key registered twice there as ambiguous and does not
// emit activated. The arrows step frames here, whereas those handed over by the output view go to
// back() and next().
void PlayerViewController::addKeyShortcuts(QWidget* window, std::function<bool()> enabled)
{
    const std::array<std::pair<Qt::Key, void (PlayerViewController::*)()>, 3> keys{{
        {Qt::Key_Space, &PlayerViewController::playOrPause},
        {Qt::Key_Left, &PlayerViewController::backFrame},
        {Qt::Key_Right, &PlayerViewController::nextFrame},
    }};
    for (const auto& [key, action] : keys) {
        auto* shortcut = new QShortcut(QKeySequence(key), window);
        shortcut->setContext(Qt::WindowShortcut);
        // The init capture is needed because a structured binding cannot be captured by name
        // before C++20. The function is copied into each shortcut.
        connect(shortcut, &QShortcut::activated, this, [this, enabled, action = action] {
            // Asked at each key press, so the answer may change over time. The function must not
            // be empty, as calling an empty std::function throws.
            if (enabled()) {
                (this->*action)();
            }
        });
    }
}
