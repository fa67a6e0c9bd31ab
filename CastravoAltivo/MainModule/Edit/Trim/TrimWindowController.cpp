/*
 * Builds and runs a modal window for editing a media item's trim sections. Opening loads the item
 * into the player and the timeline, keeps copies of its sections and blocks until a closing path
 * has saved or discarded the work and ended the dialog. Meanwhile player progress, timeline
 * notices, typed times and zoom changes all pass through this controller, which keeps fields,
 * buttons, slider and both sub-controllers in step. Edits act on the item itself, so cancel and
 * reset work by putting the copies back. A ready flag, set shortly after opening, holds back
 * closing, time entry and resize handling until playback has begun.
 */
#include "MainModule/Edit/Trim/TrimWindowController.h"

#include "BasicModule/MessageBox/MGMessageBox.h"
#include "BasicModule/Preferences/PreferencesConstants.h"
#include "Foundation/CocoaControl/Control/MGCheckButton.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/View/BackgroundView.h"
#include "Foundation/CocoaControl/View/EditBackgroundView.h"
#include "Foundation/CocoaControl/Window/ModalRunDialog.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/UIManager/UIManager.h"
#include "MainModule/Edit/Player/PlayerViewController.h"
#include "MainModule/Edit/Trim/OnlyIntegerValueFormatter2.h"
#include "MainModule/Edit/Trim/Timeline/Controller/TimelineViewController.h"
#include "MainModule/Edit/Trim/Timeline/View/TimelineView.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"

#include "Basterra/BasterraHelpers.h"
#include "Basterra/IM_Logger.h"
#include "Lumivar/Widgets/IM_EffectPlayer.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/TrimSection.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSlider>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTimelineHeight = 150;
constexpr int kBottomBarHeight = 56;
constexpr int kFieldWidth = 22;
constexpr int kFieldHeight = 22;
// In seconds, just under one 40 ms frame: a typed change of a single frame still seeks, while a
// smaller rounding difference does not.
constexpr double kSeekTolerance = 0.039;

// The colour goes into the label's own palette, so it does not depend on what the window's palette
// says.
QLabel* makeLabel(QWidget* parent, const QString& text, const ThemeColor& color)
{
    auto* label = new QLabel(text, parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color.color());
    label->setPalette(palette);
    return label;
}

MGHoverButton* makeButton(QWidget* parent, int type, const QString& title)
{
    auto* button = new MGHoverButton(parent);
    button->setButtonDisplayType(type);
    button->setText(title);
    return button;
}

MGHoverButton* makeArrow(QWidget* parent, const QString& prefix)
{
    auto* button = new MGHoverButton(parent);
    button->setDrawMode(0);
    button->setImageName(QStringLiteral("MainSlice"));
    // The prefix picks the image set: "IncArrow" gives "IncArrow_Btn_Normal_" here and the
    // matching hover, down and disabled names below.
    button->setNormalSliceName(prefix + QStringLiteral("_Btn_Normal_"));
    button->setHoverSliceName(prefix + QStringLiteral("_Btn_Hover_"));
    button->setDownSliceName(prefix + QStringLiteral("_Btn_Down_"));
    button->setDisableSliceName(prefix + QStringLiteral("_Btn_Disabled_"));
    // A click keeps the keyboard focus in the field whose unit it steps.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

MGHoverButton* makeZoomButton(QWidget* parent, const QString& slice)
{
    auto* button = new MGHoverButton(parent);
    button->setDrawMode(0);
    button->setImageName(QStringLiteral("MainSlice"));
    // The same slice serves the normal, hover and pressed states, so the button looks alike in all
    // three.
    button->setNormalSliceName(slice);
    button->setHoverSliceName(slice);
    button->setDownSliceName(slice);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

TrimWindowController::TrimWindowController(QObject* parent) : QObject(parent)
{
    // The window comes before the observer, because the notification handler uses the controllers
    // and buttons made here.
    buildWindow();
    NotificationCenter::defaultCenter().addObserver(this, kTimelineViewDidChangedNotification,
                                                    [this](const Notification& note) {
                                                        timelineDidChanged(
                                                            note.userInfo.value(kTimelineNeedPlayKey).toBool());
                                                    });
}

TrimWindowController::~TrimWindowController()
{
    IM_Logger::share().logDebug("%s Enter", __func__);
    // Callbacks are cut off first: the observer and both delegate links point at this object and
    // must not fire while its parts are being deleted.
    NotificationCenter::defaultCenter().removeObserver(this);
    if (m_timelineCtrl) {
        m_timelineCtrl->setDelegate(nullptr);
        m_timelineCtrl->clearOnExit();
    }
    m_saveTrimArray.clear();
    if (m_playerCtrl) {
        m_playerCtrl->setDelegate(nullptr);
    }
    // The controllers' views live in the window: they go first, the window last.
    delete m_timelineCtrl;
    // Goes after the timeline controller, which was handed a pointer to this player controller in
    // buildWindow.
    delete m_playerCtrl;
    delete m_window;
    IM_Logger::share().logDebug("%s Leave", __func__);
}

// Runs once, from the constructor. The widgets belong to the window through Qt parenting, the
// field formatters belong to this object, and the window and the two sub-controllers have no
// parent given here, so the destructor deletes them.
void TrimWindowController::buildWindow()
{
    m_window = new ModalRunDialog(NothingChanged);
    m_window->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_window->resize(kDefaultWidth, kDefaultHeight);
    m_window->setMinimumSize(760, 560);
    m_window->setAutoFillBackground(true);
    QPalette palette = m_window->palette();
    palette.setColor(QPalette::Window, ThemeColor::windowBackgroundColor().color());
    m_window->setPalette(palette);
    m_window->shouldClose = [this] {
        cancelClick();
        return false; // cancelClick closes the window itself when it may
    };
    // layoutWindow dereferences the child widgets, so all of them must exist before a resize event
    // reaches this hook. The layout comes first so that the refit in windowResized sees the new
    // geometry.
    m_window->onResize = [this] {
        layoutWindow();
        windowResized();
    };

    m_previewHost = new EditBackgroundView(m_window);
    m_previewHost->setBackgroundColor(ThemeColor::windowBackgroundColor().color());
    m_optionBar = new EditBackgroundView(m_window);
    m_optionBar->setBackgroundColor(ThemeColor::darkerBoxContentColor().color());
    m_timelineHost = new EditBackgroundView(m_window);
    m_timelineHost->setBackgroundColor(ThemeColor::playerGradientColorLow().color());
    m_timelineHost->setIsRespondMouseEvent(false);
    m_bottomBar = new EditBackgroundView(m_window);
    m_bottomBar->setBackgroundColor(ThemeColor::darkerBoxContentColor().color());

    m_playerCtrl = new PlayerViewController;
    m_playerCtrl->setDelegate(this);
    m_playerCtrl->view()->setParent(m_previewHost);
    m_playerCtrl->view()->setGeometry(m_previewHost->rect());
    m_playerCtrl->sourcePlayerView()->hide();

    m_timelineCtrl = new TimelineViewController;
    m_timelineCtrl->setDelegate(this);
    // The timeline works on the same player as this window, so the player controller has to exist
    // by now.
    m_timelineCtrl->setPlayerCtrl(m_playerCtrl);
    m_timelineCtrl->view()->setParent(m_timelineHost);
    m_timelineCtrl->view()->setGeometry(m_timelineHost->rect());

    m_cutBtn = makeButton(m_optionBar, MGHoverButtonDisplayTypeLowGray, tr("Cut"));
    m_deleteBtn = makeButton(m_optionBar, MGHoverButtonDisplayTypeLowGray, tr("Delete"));
    m_fitBtn = makeButton(m_optionBar, MGHoverButtonDisplayTypeLowGray, tr("Fit"));
    m_resetBtn = makeButton(m_optionBar, MGHoverButtonDisplayTypeLowGray, tr("Reset"));
    // Starts disabled; timelineUpdateSplitEnabled switches it as the timeline reports whether a
    // split is possible.
    m_cutBtn->setEnabled(false);
    m_zoomLabel = makeLabel(m_optionBar, tr("Zoom"), ThemeColor::commonTextColor());
    m_zoomOutBtn = makeZoomButton(m_optionBar, QStringLiteral("Slice-picture-368_"));
    m_zoomInBtn = makeZoomButton(m_optionBar, QStringLiteral("Slice-picture-370_"));
    m_zoomSlider = new QSlider(Qt::Horizontal, m_optionBar);
    m_zoomSlider->setRange(0, int(TimelineViewController::kMaxZoom));
    m_zoomSlider->setFocusPolicy(Qt::NoFocus);

    m_currentTimeLabel = makeLabel(m_bottomBar, QStringLiteral("00:00:00:00"), ThemeColor::commonTextColor());
    m_currentTimeLabel->hide(); // the fields show the playhead's time
    m_fieldsBackground = new BackgroundView(m_bottomBar);
    m_fieldsBackground->setCornerRadius(2.0);
    m_fieldsBackground->setBoundsToMask(15);
    m_fieldsBackground->setBackgroundColor(ThemeColor::textfieldBGColor());
    // Upper limits for hours, minutes, seconds and frames. A frame is 40 ms, so a second holds
    // frames 0 to 24, and 24 stands for 960 ms.
    const std::array<int64_t, 4> maxima{99, 59, 59, 24};
    for (size_t i = 0; i < m_fields.size(); ++i) {
        auto* formatter = new OnlyIntegerValueFormatter2(this);
        formatter->setMinimum(0);
        formatter->setMaximum(maxima[i]);
        formatter->setFormat(QStringLiteral("00"));
        formatter->setMaxLength(2);
        m_formatters[i] = formatter;
        auto* field = new QLineEdit(m_fieldsBackground);
        field->setValidator(formatter);
        field->setFrame(false);
        field->setAlignment(Qt::AlignCenter);
        QPalette fieldPalette = field->palette();
        fieldPalette.setColor(QPalette::Base, ThemeColor::textfieldBGColor().color());
        fieldPalette.setColor(QPalette::Text, ThemeColor::commonTextColor().color());
        field->setPalette(fieldPalette);
        field->setText(QStringLiteral("00"));
        // Qt emits this on Return and also when the field loses focus, so the handler must cope
        // with edits that changed nothing.
        connect(field, &QLineEdit::editingFinished, this, [this] { controlTextDidEndEditing(); });
        m_fields[i] = field;
    }
    for (QLabel*& dot : m_dots) {
        dot = makeLabel(m_fieldsBackground, QStringLiteral(":"), ThemeColor::commonTextColor());
        dot->setAlignment(Qt::AlignCenter);
    }
    m_incBtn = makeArrow(m_bottomBar, QStringLiteral("IncArrow"));
    m_redBtn = makeArrow(m_bottomBar, QStringLiteral("RedArrow"));
    m_totalTimeLabel = makeLabel(m_bottomBar, QStringLiteral("/ "), ThemeColor::commonTextColor());
    m_mergeBox = new MGCheckButton(m_bottomBar);
    m_mergeBox->setTitle(tr("Merge All Segments"));
    m_mergeBox->setTextColor(ThemeColor::commonTextColor());
    m_cancelBtn = makeButton(m_bottomBar, MGHoverButtonDisplayTypeFill, tr("Cancel"));
    m_okBtn = makeButton(m_bottomBar, MGHoverButtonDisplayTypeDialog, tr("OK"));

    m_cutBtn->setObjectName(QStringLiteral("Cut"));
    m_deleteBtn->setObjectName(QStringLiteral("Delete"));
    m_fitBtn->setObjectName(QStringLiteral("Fit"));
    m_resetBtn->setObjectName(QStringLiteral("Reset"));
    m_cancelBtn->setObjectName(QStringLiteral("Cancel"));
    m_okBtn->setObjectName(QStringLiteral("OK"));
    m_mergeBox->setObjectName(QStringLiteral("Merge"));
    m_incBtn->setObjectName(QStringLiteral("IncArrow"));
    m_redBtn->setObjectName(QStringLiteral("RedArrow"));
    m_zoomSlider->setObjectName(QStringLiteral("Zoom"));
    const std::array<const char*, 4> fieldNames{"hours", "minutes", "seconds", "frames"};
    for (size_t i = 0; i < m_fields.size(); ++i) {
        m_fields[i]->setObjectName(QString::fromLatin1(fieldNames[i]));
    }
    m_playerCtrl->addKeyShortcuts(m_window, [this] { return m_playerReady; });
    connect(m_cutBtn, &QAbstractButton::clicked, this, [this] { splitClick(); });
    connect(m_deleteBtn, &QAbstractButton::clicked, this, [this] { deleteClick(); });
    connect(m_fitBtn, &QAbstractButton::clicked, this, [this] { fitClick(); });
    connect(m_resetBtn, &QAbstractButton::clicked, this, [this] { resetClick(); });
    // Reacts to the user's slider moves. Code that moves the slider to match the timeline blocks
    // this signal, so the value does not come back as a new scale.
    connect(m_zoomSlider, &QSlider::valueChanged, this, [this] { changeTimelineScale(); });
    connect(m_zoomInBtn, &QAbstractButton::clicked, this, [this] { incTimelineScale(); });
    connect(m_zoomOutBtn, &QAbstractButton::clicked, this, [this] { decTimelineScale(); });
    connect(m_incBtn, &QAbstractButton::clicked, this, [this] { clickIncTrimTime(); });
    connect(m_redBtn, &QAbstractButton::clicked, this, [this] { clickRedTrimTime(); });
    connect(m_cancelBtn, &QAbstractButton::clicked, this, [this] { cancelClick(); });
    connect(m_okBtn, &QAbstractButton::clicked, this, [this] { OKClick(); });
    // Places everything once, now that all children exist; later calls come from the resize hook.
    layoutWindow();
}

// The preview over the option bar and the timeline; fields and buttons in the bottom bar.
void TrimWindowController::layoutWindow()
{
    const int w = m_window->width();
    const int h = m_window->height();
    // The preview takes the height left by the three fixed strips, but at least 100 px. The bottom
    // bar is placed from the window's lower edge, the others from the top.
    const int previewHeight = std::max(100, h - kOptionHeight - kTimelineHeight - kBottomBarHeight);
    m_previewHost->setGeometry(0, 0, w, previewHeight);
    m_optionBar->setGeometry(0, previewHeight, w, kOptionHeight);
    m_timelineHost->setGeometry(0, previewHeight + kOptionHeight, w, kTimelineHeight);
    m_bottomBar->setGeometry(0, h - kBottomBarHeight, w, kBottomBarHeight);
    m_playerCtrl->view()->setGeometry(m_previewHost->rect());
    m_timelineCtrl->view()->setGeometry(m_timelineHost->rect());

    const int barY = (kOptionHeight - 24) / 2;
    int x = 16;
    // Each button is 72 px wide with a gap of 8, so they start at 16, 96, 176 and 256.
    for (MGHoverButton* button : {m_cutBtn, m_deleteBtn, m_fitBtn, m_resetBtn}) {
        button->setGeometry(x, barY, 72, 24);
        x += 72 + 8;
    }
    // Holds the right edge still free: each zoom control is placed against it, then its width and
    // gap are taken off. The controls are therefore laid out from right to left.
    int right = w - 16;
    m_zoomInBtn->setGeometry(right - 16, (kOptionHeight - 16) / 2, 16, 16);
    right -= 16 + 6;
    m_zoomSlider->setGeometry(right - 160, (kOptionHeight - 20) / 2, 160, 20);
    right -= 160 + 6;
    m_zoomOutBtn->setGeometry(right - 16, (kOptionHeight - 16) / 2, 16, 16);
    right -= 16 + 8;
    m_zoomLabel->setGeometry(right - 40, 0, 40, kOptionHeight);
    m_zoomLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // Four fields of 22, three separators of 8 and 4 px of padding at each end make 120. The
    // fields start at 4, 34, 64 and 94, and the last ends at 116.
    const int fieldsWidth = 4 * kFieldWidth + 3 * 8 + 8;
    const int fieldsY = (kBottomBarHeight - 26) / 2;
    m_fieldsBackground->setGeometry(16, fieldsY, fieldsWidth, 26);
    int fx = 4;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        m_fields[i]->setGeometry(fx, 2, kFieldWidth, kFieldHeight);
        fx += kFieldWidth;
        if (i < m_dots.size()) {
            m_dots[i]->setGeometry(fx, 2, 8, kFieldHeight);
            fx += 8;
        }
    }
    const int arrowsX = 16 + fieldsWidth + 4;
    // The two arrows, 11 px each, are stacked to match the 22 px height of the fields.
    m_incBtn->setGeometry(arrowsX, fieldsY + 2, 11, 11);
    m_redBtn->setGeometry(arrowsX, fieldsY + 13, 11, 11);
    m_totalTimeLabel->setGeometry(arrowsX + 18, 0, 120, kBottomBarHeight);
    m_okBtn->setGeometry(w - 16 - 88, (kBottomBarHeight - 28) / 2, 88, 28);
    m_cancelBtn->setGeometry(w - 16 - 88 - 12 - 88, (kBottomBarHeight - 28) / 2, 88, 28);
    // The width follows the translated title, so the box is measured and grows leftward from the
    // Cancel button.
    const int mergeWidth = m_mergeBox->sizeHint().width();
    m_mergeBox->setGeometry(m_cancelBtn->x() - 24 - mergeWidth, (kBottomBarHeight - 20) / 2, mergeWidth, 20);
}

// ---- opening

int TrimWindowController::runModalWithMediaItem(const std::shared_ptr<IM_MediaItem>& item, const QRect& parentRect,
                                                bool)
{
    // Without an item or a window nothing is shown, and the caller gets the same answer as after
    // an unchanged run.
    if (!item || !m_window) {
        return NothingChanged;
    }
    m_mediaItem = item;
    // Centres the window on the given rectangle; a null one means the middle of the primary
    // screen's usable area.
    if (!parentRect.isNull()) {
        const QSize size = m_window->size();
        m_window->move(parentRect.topLeft() + QPoint((parentRect.width() - size.width()) / 2,
                                                     (parentRect.height() - size.height()) / 2));
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        m_window->move(area.center() - QPoint(m_window->width() / 2, m_window->height() / 2));
    }
    // An item without sections gets one covering its full length. This happens before the copies
    // are taken, so a cancel brings back that full section and not an empty list.
    if (item->trimSections().isEmpty()) {
        item->addTrimSection(std::make_shared<TrimSection>(0.0, item->length()));
    }
    m_result = NothingChanged;
    m_saveTrimArray.clear();
    for (const auto& section : item->trimSections()) {
        // Separate copies are needed because the item's own sections change during editing;
        // discardExit and resetClick rely on these staying as they were at opening.
        m_saveTrimArray << section->copy();
    }
    // With fewer than two sections there is nothing to spare for deletion, and the merge box shows
    // the stored preference. With two or more the box starts checked whatever the preference says.
    if (m_saveTrimArray.size() < 2) {
        m_deleteBtn->setEnabled(false);
        m_mergeBox->setState(UserDefaults::standard().integerForKey(KUDKeyTrimMergeCheckBtnState) != 0 ? 1 : 0);
    } else {
        m_mergeBox->setState(1);
        m_deleteBtn->setEnabled(true);
    }
    // Recorded after the box has its starting state, so setting it up does not count as a change
    // in askIsCancelExit.
    m_mergeStateAtOpen = m_mergeBox->state();

    m_playerCtrl->initPlayerWithOptionHeight(kOptionHeight, true);
    m_playerCtrl->resetMediaItem(item);
    // The item must be loaded before fitting, and the fitted scale must be known before it becomes
    // the slider's minimum. Only then is the slider moved to the current scale.
    m_timelineCtrl->resetMediaItem(item);
    m_timelineCtrl->fitTimeline();
    setSliderMinimum(m_timelineCtrl->timelineScaleValue());
    timelineScaleValueChanged();

    m_currentTimeLabel->setText(QStringLiteral("00:00:00:00"));
    showTime(0.0);
    timelineUpdateTrimed();
    m_window->setWindowTitle(QStringLiteral("%1 - %2").arg(tr("Clip"), item->dstTitle()));

    // Cleared on every run, as the same window can be opened again; closing and time entry stay
    // blocked until the timer below sets it.
    m_playerReady = false;
    // The timer is only started here and fires inside the event loop of exec. If the window is no
    // longer visible by then, playback does not start and the flag stays false.
    QTimer::singleShot(m_readyDelayMs, this, [this] {
        if (!m_window || !m_window->isVisible()) {
            return;
        }
        m_playerCtrl->playOrPause();
        m_playerReady = true;
    });
    // exec shows the window modally; showing it earlier would leave it modeless.
    QTimer::singleShot(0, m_window, [this] {
        m_window->raise();
        m_window->activateWindow();
    });
    // Blocks until closeWindow calls done.
    const int code = m_window->exec();
    m_timelineCtrl->clearOnExit();
    IM_Logger::share().logInfo("%s result:%d", __func__, code);
    // The answer is the member set by saveExit or discardExit; the code from exec is only logged.
    return m_result;
}

// ---- closing

void TrimWindowController::OKClick()
{
    // Ignored during full screen and before the player is ready.
    if (m_playerCtrl->isFullScreen() || !m_playerReady) {
        return;
    }
    // Must precede closeWindow, which hands the result computed here to the dialog.
    saveExit();
    closeWindow();
}

// Serves both the Cancel button and the window's own close request, so both obey the same
// conditions and ask the same question.
void TrimWindowController::cancelClick()
{
    if (m_playerCtrl->isFullScreen() || !m_playerReady) {
        return;
    }
    if (askIsCancelExit()) {
        closeWindow();
    }
}

// Returns true when the window may close, and by then the work is already saved or discarded. A
// changed merge box counts as a change even if no section was touched.
bool TrimWindowController::askIsCancelExit()
{
    const bool changed = m_timelineCtrl->isChanged() || m_mergeBox->state() != m_mergeStateAtOpen;
    if (!changed) {
        discardExit();
        return true;
    }
    const int answer = MGMessageBox::questionTitleDefaultButton(tr("Do you want to save the changes before you cancel?"),
                                                                QString(), tr("No"), tr("Save"), QImage(),
                                                                m_window->frameGeometry());
    // 2 is the Save button and 1 is No. Any other answer falls through to false, and the window
    // stays open with nothing altered.
    if (answer == 2) {
        saveExit();
        return true;
    }
    if (answer == 1) {
        discardExit();
        return true;
    }
    return false;
}

void TrimWindowController::discardExit()
{
    // The player stops before the sections it may be playing are replaced.
    m_playerCtrl->stopAndClear();
    m_mediaItem->removeAllTrimSections();
    // No fresh copies are made, unlike in resetClick, because the window is closing and the saved
    // list is dropped next.
    m_mediaItem->addTrimSections(m_saveTrimArray);
    m_saveTrimArray.clear();
    m_result = NothingChanged;
}

void TrimWindowController::saveExit()
{
    // The preference is written only if the box differs from its opening state, so merely opening
    // an item with several sections, which checks the box, does not overwrite it.
    if (m_mergeBox->state() != m_mergeStateAtOpen) {
        UserDefaults::standard().setInteger(m_mergeBox->state(), KUDKeyTrimMergeCheckBtnState);
    }
    // Read before the list is cleared, since the test below needs the count at opening.
    const qsizetype openedWith = m_saveTrimArray.size();
    m_playerCtrl->stopAndClear();
    m_saveTrimArray.clear();
    // Unchanged means no edit and a box that fits the section count: checked for two or more,
    // clear for one. An item opened with one section and a box checked by preference therefore
    // gives SectionsJoined even without an edit.
    if (!m_timelineCtrl->isChanged() && m_mergeBox->state() == (openedWith >= 2 ? 1 : 0)) {
        m_result = NothingChanged;
    } else {
        m_result = m_mergeBox->state() == 1 ? SectionsJoined : SectionsSplit;
    }
}

void TrimWindowController::closeWindow()
{
    m_zoomSlider->setMinimum(0);
    m_window->hide();
    // Ends exec in runModalWithMediaItem, so the result has to be set before this point.
    m_window->done(m_result);
}

// ---- time fields

void TrimWindowController::showTime(double seconds)
{
    // Splits the time into the four fields: 3725.5 s gives 1 hour, 2 minutes, 5 seconds and frame
    // 12, since 500 ms / 40 is 12 with the rest dropped.
    const auto whole = int64_t(std::trunc(seconds));
    const int64_t hours = whole / 3600;
    const int64_t minutes = (whole - hours * 3600) / 60;
    const int64_t secs = whole % 60;
    const int64_t frames = (int64_t(seconds * 1000) % 1000) / 40;
    const std::array<int64_t, 4> values{hours, minutes, secs, frames};
    for (size_t i = 0; i < m_fields.size(); ++i) {
        // A field the user is typing in keeps the text until the edit ends.
        if (!(m_fields[i]->isModified() && m_fields[i]->hasFocus())) {
            m_fields[i]->setText(m_formatters[i]->stringForValue(values[i]));
        }
    }
}

double TrimWindowController::fieldsTime() const
{
    // The reverse of showTime: 00:01:02:12 gives 62.48 s. Empty or unreadable text converts to 0,
    // and each part is clamped on its own, so the sum cannot be negative.
    const int64_t hours = std::clamp<int64_t>(m_fields[0]->text().toLongLong(), 0, 999);
    const int64_t minutes = std::clamp<int64_t>(m_fields[1]->text().toLongLong(), 0, 59);
    const int64_t seconds = std::clamp<int64_t>(m_fields[2]->text().toLongLong(), 0, 59);
    const int64_t frames = std::clamp<int64_t>(m_fields[3]->text().toLongLong(), 0, 24);
    return double(hours * 3600 + minutes * 60 + seconds) + double(float(frames * 40) / 1000.0f);
}

double TrimWindowController::playerVirtualLength() const
{
    IM_EffectPlayer* player = m_playerCtrl->effectPlayer();
    // Without an effect player the length is 0, which makes the callers clamp every time to 0.
    return player ? player->virtualLength() : 0.0;
}

double TrimWindowController::playerVirtualProgress() const
{
    IM_EffectPlayer* player = m_playerCtrl->effectPlayer();
    return player ? player->virtualProgressTime() : 0.0;
}

void TrimWindowController::controlTextDidEndEditing()
{
    if (!m_playerReady) {
        return;
    }
    for (QLineEdit* field : m_fields) {
        // Clears the typing marks before showTime may run; otherwise the field that still has the
        // focus after Return would keep its out-of-range text.
        field->setModified(false);
    }
    double t = fieldsTime();
    const double length = playerVirtualLength();
    // A time past the end is pulled back to the length and shown again, so the fields agree with
    // the place that is sought.
    if (t < 0 || t > length) {
        t = std::clamp(t, 0.0, length);
        showTime(t);
    }
    // Showing a time drops up to a frame: 5.5 s appears as frame 12 and reads back as 5.48 s. The
    // tolerance absorbs those 20 ms, so leaving a field untouched does not move the playhead.
    if (std::abs(t - playerVirtualProgress()) > kSeekTolerance) {
        m_timelineCtrl->seekPlayerToPosition(int64_t(t * 1000), false);
    }
}

void TrimWindowController::stepTime(bool up)
{
    if (!m_playerReady) {
        return;
    }
    // The focused field chooses the unit. This works because the arrow buttons refuse focus,
    // leaving it in the field when they are clicked.
    QWidget* focused = QApplication::focusWidget();
    double step;
    if (focused == m_fields[0]) {
        step = 3600;
    } else if (focused == m_fields[1]) {
        step = 60;
    } else if (focused == m_fields[2]) {
        step = 1;
    } else {
        // Used for the frames field and when no time field has the focus. From 1.00 s, up goes to
        // 1.05 s, shown as frame 1, and down to 0.97 s, shown as frame 24 of the second before.
        step = up ? 0.05 : 0.03;
    }
    // Starts from the player's position, not from the fields, so text not yet committed is
    // ignored, and stays between 0 and the length.
    const double t = std::clamp(playerVirtualProgress() + (up ? step : -step), 0.0, playerVirtualLength());
    for (QLineEdit* field : m_fields) {
        // The focused field would otherwise be skipped by showTime if it held typed text.
        field->setModified(false);
    }
    showTime(t);
    m_timelineCtrl->seekPlayerToPosition(int64_t(t * 1000), false);
}

void TrimWindowController::clickIncTrimTime()
{
    stepTime(true);
}

void TrimWindowController::clickRedTrimTime()
{
    stepTime(false);
}

// ---- buttons

void TrimWindowController::splitClick()
{
    m_timelineCtrl->splitFocusClips();
}

void TrimWindowController::deleteClick()
{
    m_timelineCtrl->deleteFocusClips();
}

void TrimWindowController::fitClick()
{
    m_timelineCtrl->fitTimeline();
}

void TrimWindowController::resetClick()
{
    IM_Logger::share().logDebug("%s Enter", __func__);
    // Playback stops before the section list is emptied and starts again at the end, when the
    // timeline has been reloaded.
    m_playerCtrl->stop();
    m_mediaItem->removeAllTrimSections();
    for (const auto& section : m_saveTrimArray) {
        // Adds copies of the copies, so edits made after a reset leave the saved list intact and
        // the reset can be repeated.
        m_mediaItem->addTrimSection(section->copy());
    }
    const bool several = m_saveTrimArray.size() >= 2;
    m_mergeBox->setState(several ? 1 : 0);
    m_deleteBtn->setEnabled(several);
    // Same order as on opening: load, fit, then take the fitted scale as the slider's minimum.
    m_timelineCtrl->resetMediaItem(m_mediaItem);
    m_timelineCtrl->fitTimeline();
    setSliderMinimum(m_timelineCtrl->timelineScaleValue());
    m_timelineCtrl->resetMaxZoomValue();
    m_playerCtrl->playOrPause();
    m_currentTimeLabel->setText(QStringLiteral("00:00:00:00"));
    showTime(0.0);
    timelineUpdateTrimed();
    IM_Logger::share().logDebug("%s Leave", __func__);
}

void TrimWindowController::setSliderMinimum(double value)
{
    // Raising the minimum can push the slider's value up, and the resulting signal would write
    // that whole number back as the timeline's scale.
    const QSignalBlocker blocker(m_zoomSlider);
    // Rounds down so that the fitted scale stays within the slider's range: 12.7 gives a minimum
    // of 12.
    m_zoomSlider->setMinimum(int(std::floor(value)));
}

void TrimWindowController::changeTimelineScale()
{
    // The slider holds whole numbers and the scale is a double, so they are compared with a small
    // margin, and an equal value is not set again.
    if (std::abs(m_zoomSlider->value() - m_timelineCtrl->timelineScaleValue()) > 0.0001) {
        m_timelineCtrl->setTimelineScaleValue(m_zoomSlider->value());
    }
    m_zoomSlider->update();
}

void TrimWindowController::incTimelineScale()
{
    // Steps from the timeline's scale, not from the slider's rounded one, so a fraction is kept:
    // 12.7 asks for 13.7. The slider then follows the scale read back from the timeline, whatever
    // value it settled on.
    m_timelineCtrl->setTimelineScaleValue(m_timelineCtrl->timelineScaleValue() + 1.0);
    timelineScaleValueChanged();
}

void TrimWindowController::decTimelineScale()
{
    m_timelineCtrl->setTimelineScaleValue(m_timelineCtrl->timelineScaleValue() - 1.0);
    timelineScaleValueChanged();
}

// ---- delegates and notices

void TrimWindowController::playerViewCtrlChangedProgressTime(PlayerViewController*, double seconds)
{
    // Player progress drives both the timeline and the fields; showTime spares a field in which
    // the user is typing.
    m_timelineCtrl->playerChangedProgressTime(seconds);
    showTime(seconds);
}

void TrimWindowController::timelineUpdateSplitEnabled(bool enabled)
{
    if (m_cutBtn->isEnabled() != enabled) {
        m_cutBtn->setEnabled(enabled);
    }
}

void TrimWindowController::timelineUpdateTrimed()
{
    // The total comes from the player, so callers run this after the sections have been changed
    // and reloaded.
    m_totalTimeLabel->setText(QStringLiteral("/ %1").arg(GetTimeString(m_playerCtrl->length())));
    m_playerCtrl->updateCoverImgViewInfo();
}

void TrimWindowController::timelineScaleValueChanged()
{
    // The slider shows the nearest whole number, 13 for a scale of 12.7. Unblocked, that move
    // would set the timeline's scale to 13.
    const QSignalBlocker blocker(m_zoomSlider);
    m_zoomSlider->setValue(int(std::lround(m_timelineCtrl->timelineScaleValue())));
}

void TrimWindowController::timelineScaleMinValueChanged(double value)
{
    setSliderMinimum(value);
}

void TrimWindowController::timelineDidChanged(bool needPlay)
{
    IM_Logger::share().logDebug("%s Enter", __func__);
    // The timeline reloads first, as the steps after it depend on the new sections.
    m_timelineCtrl->reloadDataFromTimeline();
    // Deleting needs more than one section, so at least one remains. The item is still null before
    // the first run, which also disables the button.
    m_deleteBtn->setEnabled(m_mediaItem && m_mediaItem->trimSections().size() > 1);
    m_timelineCtrl->resetMaxZoomValue();
    if (needPlay) {
        m_playerCtrl->playOrPause();
    } else {
        // If playback is not asked for, a repaint is enough to show the new layout.
        m_timelineCtrl->timelineView()->update();
    }
    timelineUpdateTrimed();
    IM_Logger::share().logDebug("%s Leave", __func__);
}

void TrimWindowController::windowResized()
{
    // The resize events of the opening phase are dropped here; runModalWithMediaItem does its own
    // fitting, and only the widget layout follows the size until then.
    if (!m_playerReady) {
        return;
    }
    m_playerCtrl->resetOptionWindowAndTrackRect();
    m_timelineCtrl->fitTimeline();
    // The slider's minimum is the fitted scale, so it is taken again after each refit.
    setSliderMinimum(m_timelineCtrl->timelineScaleValue());
    m_timelineCtrl->resetMaxZoomValue();
}
