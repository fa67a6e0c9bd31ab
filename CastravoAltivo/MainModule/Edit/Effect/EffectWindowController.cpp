/*
 * Runs the modal edit dialog: two previews above five tabs, each with a pane of settings, and
 * Cancel and Save below. The constructor builds the window; runModalWithMediaItem loads an item
 * into the player and panes, then blocks in exec until closeWindow. The toolbar's selected tag
 * decides which picture the crop overlay covers and where overlay drags and font or colour changes
 * go. A drag goes from overlay to player, while a pane's crop request goes to the player and back
 * to the overlay. After a load, Cancel and Save do nothing until the ready timer has fired.
 */
#include "MainModule/Edit/Effect/EffectWindowController.h"

#include "BasicModule/FormatSelector/FSTabIndicator.h"
#include "BasicModule/MessageBox/MGMessageBox.h"
#include "DataModule/Converter/Model/External/IM_MediaItem+Extended.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/ToolBar/QVToolBar.h"
#include "Foundation/CocoaControl/ToolBar/QVToolBarItem.h"
#include "Foundation/CocoaControl/View/CustomBox.h"
#include "Foundation/CocoaControl/View/EditBackgroundView.h"
#include "Foundation/CocoaControl/Window/ModalRunDialog.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "MainModule/Edit/Effect/AudioViewController.h"
#include "MainModule/Edit/Effect/CropViewController.h"
#include "MainModule/Edit/Effect/CropWindow/CropWindow.h"
#include "MainModule/Edit/Effect/EffectViewController.h"
#include "MainModule/Edit/Effect/EffectWindowPane.h"
#include "MainModule/Edit/Effect/SubtitleViewController.h"
#include "MainModule/Edit/Effect/WatermarkViewController.h"
#include "MainModule/Edit/Player/PlayerBackgroundView.h"
#include "MainModule/Edit/Player/PlayerViewController.h"

#include "Basterra/IM_Logger.h"
#include "Lumivar/Widgets/IM_EffectPlayer.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/TrimSection.h"

#include <QApplication>
#include <QColorDialog>
#include <QFontDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

// The fixed heights add up to 28 + 48 + 2 + 210 + 56 = 344 pixels; layoutWindow gives the rest of
// the window height to the preview.
constexpr int kLabelHeight = 28;
constexpr int kTabBarHeight = 48;
constexpr int kTabItemWidth = 120;
constexpr int kLineHeight = 2;
constexpr int kBoxHeight = 210;
constexpr int kBottomBarHeight = 56;
constexpr int kControlBarHeight = 30;

QLabel* makeLabel(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ThemeColor::commonTextColor().color());
    label->setPalette(palette);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

MGHoverButton* makeButton(QWidget* parent, int type, const QString& title)
{
    auto* button = new MGHoverButton(parent);
    button->setButtonDisplayType(type);
    button->setText(title);
    // Without a focus policy, a click on the button leaves the focus in the field being edited.
    // That is why clickOKBtn has to move the focus itself before it saves.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void paintBackground(QWidget* widget, const ThemeColor& color)
{
    // A child widget does not fill itself from its palette by default, so setting the Window
    // colour alone would change nothing on screen.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color.color());
    widget->setPalette(palette);
}

} // namespace

// The type given here picks the tab shown before any item is loaded; runModalWithMediaItem takes a
// type of its own for the load. The timer is single-shot, so each start in loadMediaItem leads to
// at most one playerDidFinishInit.
EffectWindowController::EffectWindowController(int32_t type, QObject* parent) : QObject(parent), m_type(type)
{
    m_readyTimer.setSingleShot(true);
    connect(&m_readyTimer, &QTimer::timeout, this, [this] { playerDidFinishInit(); });
    buildWindow();
}

// Takes the connections apart before the objects. The overlay, panes, toolbar and player hold this
// controller as their delegate, so each is detached first and cannot call back into a
// half-destroyed object.
EffectWindowController::~EffectWindowController()
{
    IM_Logger::share().logDebug("%s Enter", __func__);
    m_readyTimer.stop();
    m_changedItems.clear();
    if (m_toolBar) {
        m_toolBar->setDelegate(nullptr);
    }
    if (m_window) {
        m_window->removeEventFilter(this);
    }
    if (m_cropWindow) {
        m_cropWindow->setCropDelegate(nullptr);
        // The overlay has been placed as a child of the preview. Deleting it here removes it from
        // its parent, so the later deletion of the preview does not reach it a second time.
        delete m_cropWindow;
    }
    for (auto& pane : m_panes) {
        if (pane) {
            pane->setDelegate(nullptr);
            // The panes keep a pointer to the player, which is deleted further down; they must let
            // go of it first.
            pane->setPlayerViewCtrl(nullptr);
        }
        pane.reset();
    }
    if (m_playerCtrl) {
        m_playerCtrl->setDelegate(nullptr);
    }
    // The preview's views live in the window: the preview goes first, the window last.
    delete m_playerCtrl;
    delete m_window;
    IM_Logger::share().logDebug("%s Leave", __func__);
}

// Made in the order Crop, Effect, Watermark, Subtitle, Audio; a slot left empty shows an empty page.
void EffectWindowController::createPanes()
{
    // The slot number is also the toolbar tag and the edit type minus one. Moving a pane to
    // another slot means changing the labels in buildWindow and the cases in selectInitialTab with
    // it.
    m_panes.at(0) = std::make_unique<CropViewController>();
    m_panes.at(1) = std::make_unique<EffectViewController>();
    m_panes.at(2) = std::make_unique<WatermarkViewController>();
    m_panes.at(3) = std::make_unique<SubtitleViewController>();
    m_panes.at(4) = std::make_unique<AudioViewController>();
}

// Builds the views from top to bottom and ends with the layout and the first tab. The order
// matters: the panes are handed the player, so it must exist before them, and layoutWindow touches
// the views without null checks, so it runs when they have all been made.
void EffectWindowController::buildWindow()
{
    m_window = new ModalRunDialog(0);
    m_window->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_window->setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    m_window->setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    m_window->resize(kDefaultWidth, kDefaultHeight);
    m_window->setMinimumSize(kDefaultWidth, kDefaultHeight);
    paintBackground(m_window, ThemeColor::backgroundColor());
    // The window's own close request takes the same path as the Cancel button, with the same
    // question about unsaved changes. Returning false leaves the closing to closeWindow.
    m_window->shouldClose = [this] {
        clickCancelBtn();
        return false; // clickCancelBtn closes the window itself when it may
    };
    m_window->onResize = [this] { layoutWindow(); };

    m_originalLabel = makeLabel(m_window, tr("Original Preview"));
    m_outputLabel = makeLabel(m_window, tr("Output Preview"));
    m_previewHost = new EditBackgroundView(m_window);
    m_previewHost->setBackgroundColor(ThemeColor::backgroundColor().color());
    m_playerCtrl = new PlayerViewController;
    m_playerCtrl->setDelegate(this);
    m_playerCtrl->view()->setParent(m_previewHost);
    m_playerCtrl->view()->setGeometry(m_previewHost->rect());
    m_playerCtrl->initPlayerWithOptionHeight(kControlBarHeight, false);

    m_tabBarView = new QWidget(m_window);
    paintBackground(m_tabBarView, ThemeColor::titleBarColor());
    m_toolBar = new QVToolBar(m_tabBarView);
    // The bar view behind paints the colour: a bar with a colour of its own fills the selected
    // item's row, which suits a vertical bar only.
    m_toolBar->setDrawSeparateLine(false);
    m_toolBar->setDirectionMode(ToolBarDirectionHorizontal);
    m_toolBar->setIsShowTip(false);
    m_toolBar->setItemSize(QSizeF(kTabItemWidth, kTabBarHeight));
    m_toolBar->setItemSpace(0);
    m_toolBar->setDelegate(this);
    QFont font = QApplication::font();
    font.setPixelSize(13);
    // The position in this array becomes the item's tag, so the order has to match the slots in
    // createPanes.
    const std::array<QString, kPaneCount> labels{tr("Crop"), tr("Effect"), tr("Watermark"), tr("Subtitle"),
                                                 tr("Audio")};
    for (int tag = 0; tag < kPaneCount; ++tag) {
        auto item = std::make_shared<QVToolBarItem>(labels.at(size_t(tag)));
        item->setLabel(labels.at(size_t(tag)));
        item->setTag(tag);
        item->setImagePosition(0);
        item->setImageHorMargin(2);
        item->setLabelColor(ThemeColor::textFieldColor());
        item->setSelectedLabelColor(ThemeColor::textFieldHighlightColor());
        item->setLabelFont(font);
        item->setSelectedFont(font);
        item->setAction([this](QVToolBarItem* sender) { toolBarItemChanged(sender); });
        m_toolBar->addItem(item);
    }
    m_lineView = new QWidget(m_window);
    paintBackground(m_lineView, ThemeColor::lineIndicatorBG2());
    m_indicator = new FSTabIndicator(QRect(0, 0, 100, kLineHeight), kPaneCount, 0, m_lineView);
    m_indicator->setColor(ThemeColor::lineIndicatorBG2());
    m_indicator->setIndicatorColor(ThemeColor::lineIndicatorColor2());

    m_box = new CustomBox(m_window);
    m_box->setBackgroundColor(ThemeColor::boxContentColor());
    m_box->setBoundsToMask(15);
    m_box->setCornerRadius(2.0);
    createPanes();
    for (int tag = 0; tag < kPaneCount; ++tag) {
        // An empty slot gets a plain widget, so that m_paneViews holds a valid pointer for each
        // tag and the layout and showPaneInBox need no null check. The views start hidden;
        // selectInitialTab shows one.
        QWidget* view = m_panes.at(size_t(tag)) ? m_panes.at(size_t(tag))->view() : new QWidget;
        view->setParent(m_box);
        view->hide();
        m_paneViews.at(size_t(tag)) = view;
        if (m_panes.at(size_t(tag))) {
            m_panes.at(size_t(tag))->setDelegate(this);
            m_panes.at(size_t(tag))->setPlayerViewCtrl(m_playerCtrl);
        }
    }

    m_bottomBar = new EditBackgroundView(m_window);
    m_bottomBar->setBackgroundColor(ThemeColor::backgroundColor().color());
    m_cancelBtn = makeButton(m_bottomBar, MGHoverButtonDisplayTypeFill, tr("Cancel"));
    m_saveBtn = makeButton(m_bottomBar, MGHoverButtonDisplayTypeDialog, tr("Save"));
    m_cancelBtn->setObjectName(QStringLiteral("Cancel"));
    m_saveBtn->setObjectName(QStringLiteral("Save"));
    connect(m_cancelBtn, &QAbstractButton::clicked, this, [this] { clickCancelBtn(); });
    connect(m_saveBtn, &QAbstractButton::clicked, this, [this] { clickOKBtn(); });

    // The shortcuts are given a check that reads m_playerReady at the time of the call, so it
    // follows each new load instead of keeping the value from construction.
    m_playerCtrl->addKeyShortcuts(m_window, [this] { return m_playerReady; });
    layoutWindow();
    selectInitialTab(m_type);
}

// Preview labels over the dual preview, the tab bar with its indicator line, the pane box and the
// bar with Cancel and Save.
void EffectWindowController::layoutWindow()
{
    const int w = m_window->width();
    const int h = m_window->height();
    // At a window height of 800 the preview gets 800 - 344 = 456 pixels: the tabs start at 484,
    // the line at 532, the pane area at 534, and the bottom bar at 744. The floor of 120 keeps the
    // preview from shrinking to nothing or getting a negative height.
    const int previewHeight =
        std::max(120, h - kLabelHeight - kTabBarHeight - kLineHeight - kBoxHeight - kBottomBarHeight);
    m_originalLabel->setGeometry(0, 0, w / 2, kLabelHeight);
    // Takes w - w / 2 rather than w / 2, so an odd pixel is not lost: at a width of 1001 the
    // labels are 500 and 501 wide.
    m_outputLabel->setGeometry(w / 2, 0, w - w / 2, kLabelHeight);
    m_previewHost->setGeometry(0, kLabelHeight, w, previewHeight);
    m_playerCtrl->view()->setGeometry(m_previewHost->rect());
    int y = kLabelHeight + previewHeight;
    m_tabBarView->setGeometry(0, y, w, kTabBarHeight);
    const int barWidth = kTabItemWidth * kPaneCount;
    // Five tabs of 120 make a bar of 600; in a window 1000 wide it starts at x = 200. In a window
    // narrower than the bar it starts at 0 instead of left of the edge.
    m_toolBar->setGeometry(std::max(0, (w - barWidth) / 2), 0, barWidth, kTabBarHeight);
    y += kTabBarHeight;
    m_lineView->setGeometry(0, y, w, kLineHeight);
    // The indicator runs under the tabs only.
    m_indicator->setGeometry(m_toolBar->x(), 0, barWidth, kLineHeight);
    // The tab stays the same, but its place depends on the geometry just set, so the indicator is
    // moved to its own index again, without animation.
    m_indicator->moveToIndex(m_indicator->optionIndex(), false);
    y += kLineHeight;
    m_box->setGeometry(10, y + 6, w - 20, kBoxHeight - 12);
    for (int tag = 0; tag < kPaneCount; ++tag) {
        QWidget* view = m_paneViews.at(size_t(tag));
        // A pane with a valid size hint keeps that size and is centred; a pane without one, or an
        // empty page, takes the whole box. The size is cut to the box below, so a larger pane
        // cannot spill over the tabs.
        const QSize size = view->sizeHint().isValid() && m_panes.at(size_t(tag)) ? view->sizeHint() : m_box->size();
        view->setGeometry(std::max(0, (m_box->width() - size.width()) / 2),
                          std::max(0, (m_box->height() - size.height()) / 2), std::min(size.width(), m_box->width()),
                          std::min(size.height(), m_box->height()));
    }
    m_bottomBar->setGeometry(0, h - kBottomBarHeight, w, kBottomBarHeight);
    m_saveBtn->setGeometry(w - 20 - 88, (kBottomBarHeight - 28) / 2, 88, 28);
    m_cancelBtn->setGeometry(w - 20 - 88 - 12 - 88, (kBottomBarHeight - 28) / 2, 88, 28);
}

// Maps the type to a tab and falls back to Effect for any other value. It selects and shows the
// pane without running the tab's action, because at construction there is neither an item nor an
// overlay to act on.
void EffectWindowController::selectInitialTab(int32_t type)
{
    int tag;
    switch (type) {
    case kTypeCrop:
        tag = 0;
        break;
    case kTypeWatermark:
        tag = 2;
        break;
    case kTypeSubtitle:
        tag = 3;
        break;
    case kTypeAudio:
        tag = 4;
        break;
    default:
        tag = 1;
        break;
    }
    m_toolBar->selectItemWithTag(tag);
    showPaneInBox(tag);
    m_indicator->moveToIndex(uint64_t(tag), false);
}

// Shows one page and hides the rest in a single pass, so two pages are not left visible together.
// A tag out of range changes nothing.
void EffectWindowController::showPaneInBox(int tag)
{
    if (tag < 0 || tag >= kPaneCount) {
        return;
    }
    for (int other = 0; other < kPaneCount; ++other) {
        m_paneViews.at(size_t(other))->setVisible(other == tag);
    }
}

// Gives -1 when no tab is selected. That value equals no tab's tag, so the callers' comparisons
// simply fail.
int EffectWindowController::selectedTag() const
{
    const QVToolBarItem* item = m_toolBar->selectedItem();
    return item ? int(item->tag()) : -1;
}

// Centres the window over the parent's rectangle. The differences are signed, so a window larger
// than its parent sticks out evenly: a parent at x = 100 and 1000 wide with a window 1200 wide
// gives -200 / 2, so the window starts at x = 0.
QPoint EffectWindowController::originOverParent(const QRect& parentRect, const QSize& window)
{
    const auto dw = int32_t(parentRect.width() - window.width());
    const auto dh = int32_t(parentRect.height() - window.height());
    return parentRect.topLeft() + QPoint(dw / 2, dh / 2);
}

// ---- opening and loading

void EffectWindowController::resetMediaItemArray(const QList<std::shared_ptr<IM_MediaItem>>& items)
{
    m_playerCtrl->resetMediaItemArray(items);
}

// Loads the item, shows the window and returns when it closes. The result is 0 for a null item and
// for a finished run alike, so it does not tell whether anything was changed; the items to keep
// are gathered in m_changedItems.
int EffectWindowController::runModalWithMediaItem(const std::shared_ptr<IM_MediaItem>& item, int32_t type,
                                                  const QRect& parentRect, bool isEditList)
{
    if (!item || !m_window) {
        return 0;
    }
    if (!parentRect.isNull()) {
        m_window->move(originOverParent(parentRect, m_window->size()));
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        m_window->move(area.center() - QPoint(m_window->width() / 2, m_window->height() / 2));
    }
    m_isEditList = isEditList;
    // The conversion reads the kept span from the sections: an item without any keeps it whole.
    if (item->trimSections().isEmpty()) {
        item->addTrimSection(std::make_shared<TrimSection>(0.0, item->length()));
    }
    for (auto& pane : m_panes) {
        if (pane) {
            pane->windowWillShow();
        }
    }
    loadMediaItemWithType(item, type);
    if (type == kTypeCrop) {
        // The overlay settles once the preview has placed the picture.
        QTimer::singleShot(kCropReplaceDelayMs, this, [this] {
            if (m_window && m_window->isVisible()) {
                runTabAction(0);
            }
        });
    }
    // exec shows the window modally; showing it earlier would leave it modeless.
    QTimer::singleShot(0, m_window, [this] {
        m_window->raise();
        m_window->activateWindow();
    });
    // Blocks until closeWindow calls done. The timers started above are delivered by the event
    // loop that runs in here, so their callbacks come after the window has been shown.
    const int code = m_window->exec();
    IM_Logger::share().logInfo("%s result:%d changed:%d", __func__, code, int(m_changedItems.size()));
    return 0;
}

// The player must hold the item before the tab's action runs, because refreshing the crop overlay
// reads the current item and effect player back from the player controller.
void EffectWindowController::loadMediaItemWithType(const std::shared_ptr<IM_MediaItem>& item, int32_t type)
{
    m_playerCtrl->resetMediaItem(item);
    loadMediaItem(item);
    changeViewByEditType(type);
}

void EffectWindowController::loadMediaItem(const std::shared_ptr<IM_MediaItem>& item)
{
    // The Subtitle pane reads first: the others may read what it settles on the item.
    if (EffectWindowPane* subtitle = pane(kTypeSubtitle - 1)) {
        subtitle->loadFromMediaItem(item);
    }
    hideFontAndColorDialogs();
    for (int32_t type : {kTypeCrop, kTypeEffect, kTypeWatermark, kTypeAudio}) {
        if (EffectWindowPane* other = pane(type - 1)) {
            other->loadFromMediaItem(item);
        }
    }
    m_window->setWindowTitle(QStringLiteral("%1 - %2").arg(tr("Edit"), item->dstTitle()));
    // The overlay is made with the first item and reused for later ones; only its sizes are set
    // anew. The event filter is installed in the same branch, so it too is added once.
    if (!m_cropWindow) {
        m_cropWindow = new CropWindow;
        m_cropWindow->setCropDelegate(this);
        // The picture takes its place with its first frame, after the tab's action ran.
        m_cropWindow->setOnViewChanged([this] { refreshCropWindowMapping(false); });
        placeCropWindowOverView(originalPictureView());
        m_window->installEventFilter(this);
    }
    m_cropWindow->setOriginVideoSize(QSizeF(item->width(), item->height()));
    m_cropWindow->setDesVideoSize(MediaItemExtended::dstResolutionSize(*item));
    m_cropWindow->raise();
    // Each load closes the gate again and restarts the wait, so Cancel and Save are ignored while
    // the new item is settling, also after a move to the next or previous item.
    m_playerReady = false;
    m_readyTimer.start(m_readyDelayMs);
}

// Opens the gate for Cancel, Save and the shortcuts, and starts playback. A pane that reports
// isAsyncPlay holds back the start, but not the gate.
void EffectWindowController::playerDidFinishInit()
{
    if (!m_window || !m_window->isVisible()) {
        return;
    }
    const bool loading =
        std::any_of(m_panes.begin(), m_panes.end(), [](const auto& pane) { return pane && pane->isAsyncPlay(); });
    // playOrPause toggles, so it is called only when the preview is not already playing; otherwise
    // it would stop it.
    if (!loading && !m_playerCtrl->isPlay()) {
        m_playerCtrl->playOrPause();
    }
    m_playerReady = true;
}

// ---- tabs

void EffectWindowController::changeViewByEditType(int32_t type)
{
    if (type < kTypeCrop || type > kTypeSubtitle) {
        return;
    }
    QVToolBarItem* item = m_toolBar->toolBarItemWithTag(type - 1);
    if (!item) {
        return;
    }
    toolBarShouldSelectItem(m_toolBar, item);
    m_toolBar->selectItemWithTag(type - 1);
    toolBarItemChanged(item);
}

bool EffectWindowController::toolBarShouldSelectItem(QVToolBar*, QVToolBarItem*)
{
    // In changeViewByEditType this runs before the new selection, so the tag is that of the tab
    // being left. Going from Crop to Watermark therefore hides the overlay here; runTabAction
    // would not, as it leaves the overlay alone for Watermark. The answer is true in each case, so
    // a tab change is not refused.
    if (selectedTag() != 2) {
        if (IM_EffectPlayer* player = m_playerCtrl->effectPlayer()) {
            player->setWatermarkRectViewMode(0);
        }
        hideCropWindow();
    }
    return true;
}

void EffectWindowController::toolBarItemChanged(QVToolBarItem* item)
{
    if (!item) {
        return;
    }
    const int tag = int(item->tag());
    m_indicator->moveToIndex(uint64_t(tag), true);
    runTabAction(tag);
}

// Puts the overlay over the right picture, shows the page, sets the overlay up or hides it, and
// tells the pane last, so that the pane finds all of this in place when paneDidShow runs.
void EffectWindowController::runTabAction(int tag)
{
    if (tag < 0 || tag >= kPaneCount) {
        return;
    }
    ++m_tabActions.at(size_t(tag));
    if (tag == kTypeCrop - 1) {
        placeCropWindowOverView(originalPictureView());
    } else if (tag == kTypeWatermark - 1) {
        // The Watermark pane shows the overlay itself, through WatermarkSetCropWindow.
        placeCropWindowOverView(outputPictureView());
    }
    showPaneInBox(tag);
    if (tag == kTypeCrop - 1) {
        if (m_cropWindow) {
            // The mode is set before the refresh below, which does nothing unless the overlay's
            // mode and the selected tab both say Crop.
            m_cropWindow->setCropMode(CropWindow::kCropModeCrop);
            m_cropWindow->setHidden(false);
        }
        if (IM_EffectPlayer* player = m_playerCtrl->effectPlayer()) {
            player->setCropRectViewMode(1);
        }
        refreshCropWindowMapping();
    } else if (tag != kTypeWatermark - 1) {
        hideCropWindow();
    }
    if (EffectWindowPane* pane = m_panes.at(size_t(tag)).get()) {
        pane->paneDidShow();
    }
}

// ---- crop overlay

CropViewController* EffectWindowController::cropPane() const
{
    // Null when the slot is empty or holds another kind of pane; callers have to check.
    return dynamic_cast<CropViewController*>(pane(kTypeCrop - 1));
}

// Prefers the effect player's own view and falls back to the controller's view while there is no
// effect player or it has no view yet.
QWidget* EffectWindowController::originalPictureView() const
{
    IM_EffectPlayer* player = m_playerCtrl->effectPlayer();
    return player && player->sourcePlayerView() ? player->sourcePlayerView() : m_playerCtrl->sourcePlayerView();
}

QWidget* EffectWindowController::outputPictureView() const
{
    IM_EffectPlayer* player = m_playerCtrl->effectPlayer();
    return player && player->playerView() ? player->playerView() : m_playerCtrl->outputView();
}

void EffectWindowController::placeCropWindowOverView(QWidget* view)
{
    if (!m_cropWindow || !view) {
        return;
    }
    // A child of the preview, the overlay moves with the window by itself; no window of its own
    // is kept over the picture, so the player's high-level window has nothing to follow.
    m_cropWindow->placeOverView(view);
}

void EffectWindowController::hideCropWindow()
{
    if (m_cropWindow) {
        m_cropWindow->setHidden(true);
    }
}

// Fits the overlay to the area where the picture is drawn and then sets the rectangle inside it.
// It acts only when mode and tab agree, so an overlay left in Crop mode is not refitted while
// Watermark or Effect is selected.
void EffectWindowController::refreshCropWindowMapping(bool force)
{
    IM_EffectPlayer* player = m_playerCtrl->effectPlayer();
    if (!m_cropWindow || !player) {
        return;
    }
    const bool crop = m_cropWindow->cropMode() == CropWindow::kCropModeCrop && selectedTag() == kTypeCrop - 1;
    const bool watermark =
        m_cropWindow->cropMode() == CropWindow::kCropModeWatermark && selectedTag() == kTypeWatermark - 1;
    if (!crop && !watermark) {
        return;
    }
    // Region 1 goes with the original picture used for cropping, region 0 with the output picture
    // used for the watermark; WatermarkSetCropWindow asks for 0 as well.
    const tagRECT region = player->getImageDisplayRegion(crop ? 1 : 0);
    // A redraw in place changes nothing; re-placing the border then would restart a drag.
    if (!force && region == m_cropWindowRegion) {
        return;
    }
    m_cropWindowRegion = region;
    // The region is set before the rectangle on both paths here and in WatermarkSetCropWindow;
    // keep that order.
    m_cropWindow->setCropRestrationRect(region);
    if (crop) {
        if (const std::shared_ptr<IM_MediaItem> item = m_playerCtrl->mediaItem()) {
            m_cropWindow->setCropRect(*item->cropRect());
        }
    } else {
        m_cropWindow->setCropRect(player->rcWatermarkRealRect());
    }
}

// Puts the overlay back over its picture and refits it even if the region is unchanged. On tabs
// other than Crop and Watermark the refresh returns early, so just the placement is updated.
void EffectWindowController::windowDidMove()
{
    if (!m_cropWindow) {
        return;
    }
    placeCropWindowOverView(selectedTag() == kTypeWatermark - 1 ? outputPictureView() : originalPictureView());
    refreshCropWindowMapping();
}

bool EffectWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Move) {
        windowDidMove();
    }
    // The move is only observed; passing the event on to the base class lets the window handle it
    // as usual.
    return QObject::eventFilter(watched, event);
}

void EffectWindowController::playerViewCtrlDidStartPlay(PlayerViewController*)
{
    // The picture has its size now: the overlay finds its region.
    windowDidMove();
}

// Takes a drag of the overlay to the player, by tab: as the crop on Crop, as the watermark's place
// on Watermark, and nowhere on other tabs. The rectangle is not sent back to the overlay, which
// already shows it.
void EffectWindowController::CropRectDidChange(const tagRECT& rect)
{
    IM_EffectPlayer* player = m_playerCtrl->effectPlayer();
    const int tag = selectedTag();
    if (tag == kTypeCrop - 1) {
        if (CropViewController* crop = cropPane()) {
            // The pane gets the size, not the edges: left 100 and right 740 give a width of 640.
            crop->cropRectDidChangeSize(rect.right - rect.left, rect.bottom - rect.top);
        }
        if (player) {
            player->setCropRect(rect);
        }
    } else if (tag == kTypeWatermark - 1 && player) {
        player->setWatermarkRect(rect);
    }
}

// Resizes the rectangle from its top left corner, dropping fractions. With a source 1920 wide,
// left 1500 and width 600, right would be 2100; that is 180 too far, so the result runs from 1320
// to 1920. A width of 2500 from left 100 ends as 0 to 1920. A source size of 0 switches off the
// check for that side.
tagRECT EffectWindowController::sizedCropRect(const tagRECT& current, double width, double height, int32_t sourceWidth,
                                              int32_t sourceHeight)
{
    tagRECT rect = current;
    rect.right = int32_t(std::trunc(current.left + width));
    rect.bottom = int32_t(std::trunc(current.top + height));
    // Past the right or bottom edge the rectangle moves back; it is never wider than the picture.
    if (sourceWidth > 0 && rect.right > sourceWidth) {
        rect.left = std::max(0, rect.left - (rect.right - sourceWidth));
        rect.right = sourceWidth;
    }
    if (sourceHeight > 0 && rect.bottom > sourceHeight) {
        rect.top = std::max(0, rect.top - (rect.bottom - sourceHeight));
        rect.bottom = sourceHeight;
    }
    return rect;
}

// ---- changes, questions and closing

void EffectWindowController::addChangedItem(const std::shared_ptr<IM_MediaItem>& item, const char* caller)
{
    // The list compares shared pointers, so an item reported by several panes or saved twice is
    // listed once. A null item is ignored.
    if (item && !m_changedItems.contains(item)) {
        IM_Logger::share().logInfo("%s Save changed Item:%p", caller, static_cast<const void*>(item.get()));
        m_changedItems << item;
    }
}

void EffectWindowController::applyEffectToMediaItem(const std::shared_ptr<IM_MediaItem>& item)
{
    addChangedItem(item, __func__);
}

void EffectWindowController::applyWatermarkToMediaItem(const std::shared_ptr<IM_MediaItem>& item)
{
    addChangedItem(item, __func__);
}

bool EffectWindowController::isAnyPaneChanged() const
{
    return std::any_of(m_panes.begin(), m_panes.end(), [](const auto& pane) { return pane && pane->isChanged(); });
}

// The replacement sound is dropped by the Audio pane's own exit; the pane puts the volume back here
// too, so that it does not hang on the Effect pane's copy of the record.
void EffectWindowController::undoPanes()
{
    for (int32_t type : {kTypeCrop, kTypeEffect, kTypeWatermark, kTypeSubtitle, kTypeAudio}) {
        if (EffectWindowPane* other = pane(type - 1)) {
            other->undoChanges();
        }
    }
}

// Passes on whether the edits are kept. Callers that discard edits run undoPanes first, and those
// that need isAnyPaneChanged or the current item read them before the exit.
void EffectWindowController::exitPanes(bool keep)
{
    for (auto& pane : m_panes) {
        if (pane) {
            pane->exitPane(keep);
        }
    }
}

// Settles the edits of the current item before another one is loaded; false means the user gave
// neither answer and the switch must not happen. Here answer 1 is Save and 2 is No, the reverse of
// isCloseWithAskSaveChanged.
bool EffectWindowController::isSwitchWithAskSaveChanged()
{
    if (!isAnyPaneChanged()) {
        exitPanes(false);
        return true;
    }
    // In full screen no question is shown, and the preset answer 1 saves the changes.
    int answer = 1;
    if (!m_playerCtrl->isFullScreen()) {
        answer = MGMessageBox::questionTitleDefaultButton(tr("Do you want to save the changes you have made?"),
                                                          QString(), tr("Save"), tr("No"), QImage(),
                                                          m_window->frameGeometry());
    }
    if (answer == 1) {
        // The player still holds the item being left, because the new one is loaded only after
        // this method returns true.
        addChangedItem(m_playerCtrl->mediaItem(), __func__);
        exitPanes(true);
        return true;
    }
    if (answer == 2) {
        undoPanes();
        exitPanes(false);
        return true;
    }
    return false;
}

bool EffectWindowController::playerViewCtrlChangedMediaItem(PlayerViewController*,
                                                            const std::shared_ptr<IM_MediaItem>& item)
{
    // Returning false keeps the current item, either because there is no new one or because the
    // question was left unanswered.
    if (!item || !isSwitchWithAskSaveChanged()) {
        return false;
    }
    m_playerCtrl->stopAndClear();
    // After previous or next the Effect tab shows, whatever was open.
    loadMediaItemWithType(item, kTypeEffect);
    return true;
}

void EffectWindowController::saveExit()
{
    if (!m_playerCtrl->effectPlayer() || !m_playerCtrl->mediaItem()) {
        return;
    }
    // The check and the recording come before the panes exit and the player is cleared, while the
    // change flags and the item can still be read.
    if (isAnyPaneChanged()) {
        addChangedItem(m_playerCtrl->mediaItem(), __func__);
    }
    exitPanes(true);
    m_playerCtrl->stopAndClear();
}

// Returns true when the window may close. Without changes there is no question. The buttons are
// passed as No, then Save, so 1 discards and 2 saves; any other answer leaves the panes and the
// player untouched and the window open.
bool EffectWindowController::isCloseWithAskSaveChanged()
{
    if (!isAnyPaneChanged()) {
        exitPanes(false);
        m_playerCtrl->stopAndClear();
        return true;
    }
    const int answer = MGMessageBox::questionTitleDefaultButton(
        tr("Do you want to save the changes before you cancel?"), QString(), tr("No"), tr("Save"), QImage(),
        m_window->frameGeometry());
    if (answer == 2) {
        saveExit();
        return true;
    }
    if (answer == 1) {
        undoPanes();
        exitPanes(false);
        m_playerCtrl->stopAndClear();
        return true;
    }
    return false;
}

void EffectWindowController::clickOKBtn()
{
    if (m_playerCtrl->isFullScreen() || !m_playerReady) {
        return;
    }
    // A half-typed value is committed when its field loses the focus.
    m_window->setFocus();
    // Runs after the focus has moved, so a value committed by that move is counted among the
    // changes.
    saveExit();
    closeWindow();
    IM_Logger::share().logInfo("%s End", __func__);
}

void EffectWindowController::clickCancelBtn()
{
    if (m_playerCtrl->isFullScreen() || !m_playerReady) {
        return;
    }
    if (isCloseWithAskSaveChanged()) {
        closeWindow();
    }
}

// Tells the panes while the window is still up, then stops the timer so that it cannot fire for a
// closed window. The call to done ends the exec in runModalWithMediaItem.
void EffectWindowController::closeWindow()
{
    for (auto& pane : m_panes) {
        if (pane) {
            pane->windowWillClose();
        }
    }
    hideFontAndColorDialogs();
    m_readyTimer.stop();
    m_playerReady = false;
    m_window->hide();
    m_window->done(0);
}

// ---- panes' requests

void EffectWindowController::WatermarkSetCropWindow(bool hide)
{
    if (!m_cropWindow) {
        return;
    }
    IM_EffectPlayer* player = m_playerCtrl->effectPlayer();
    if (!hide && player) {
        placeCropWindowOverView(outputPictureView());
        m_cropWindow->setCropMode(CropWindow::kCropModeWatermark);
        m_cropWindowRegion = player->getImageDisplayRegion(0);
        m_cropWindow->setCropRestrationRect(m_cropWindowRegion);
        m_cropWindow->setCropRect(player->rcWatermarkRealRect());
    }
    m_cropWindow->setHidden(hide);
}

void EffectWindowController::cropWindowDidChangeRect(const tagRECT& rect)
{
    IM_EffectPlayer* player = m_playerCtrl->effectPlayer();
    if (player) {
        player->setCropRect(rect);
    }
    if (m_cropWindow) {
        // The player keeps the rectangle inside the picture: the overlay shows what it kept.
        const std::shared_ptr<IM_MediaItem> item = player ? m_playerCtrl->mediaItem() : nullptr;
        // Without a player or an item there is nothing to read back, and the overlay shows the
        // rectangle as it was asked for.
        m_cropWindow->setCropRect(item ? *item->cropRect() : rect);
    }
}

void EffectWindowController::cropWindowDidChangeSize(double width, double height)
{
    const std::shared_ptr<IM_MediaItem> item = m_playerCtrl->mediaItem();
    if (!item) {
        return;
    }
    cropWindowDidChangeRect(sizedCropRect(*item->cropRect(), width, height, item->width(), item->height()));
}

// ---- font and colour dialogs

QFontDialog* EffectWindowController::fontDialog()
{
    if (!m_fontDialog) {
        m_fontDialog = new QFontDialog(m_window);
        m_fontDialog->setModal(false);
        m_fontDialog->setOption(QFontDialog::NoButtons);
        connect(m_fontDialog, &QFontDialog::currentFontChanged, this, &EffectWindowController::changeFont);
    }
    return m_fontDialog;
}

QColorDialog* EffectWindowController::colorDialog()
{
    if (!m_colorDialog) {
        m_colorDialog = new QColorDialog(m_window);
        m_colorDialog->setModal(false);
        m_colorDialog->setOption(QColorDialog::NoButtons);
        connect(m_colorDialog, &QColorDialog::currentColorChanged, this, &EffectWindowController::changeColor);
    }
    return m_colorDialog;
}

void EffectWindowController::showCentred(QDialog* dialog)
{
    if (m_window) {
        // A dialog that has not been shown yet may not have its final size, so it is adjusted
        // before its width and height are used for centring.
        dialog->adjustSize();
        dialog->move(m_window->geometry().center() - QPoint(dialog->width() / 2, dialog->height() / 2));
    }
    dialog->show();
    dialog->raise();
}

// Opens the font dialog with the given font, or with the application font at 48 points when there
// is none. A given colour is only stored in the colour dialog, which is not opened here.
void EffectWindowController::showFontPanelWithFont(const std::optional<QFont>& font, const std::optional<QColor>& color)
{
    QFont shown = font.value_or(QApplication::font());
    if (!font) {
        shown.setPointSize(48);
    }
    QFontDialog* dialog = fontDialog();
    {
        // Showing a font is no change of the user's.
        const QSignalBlocker blocker(dialog);
        dialog->setCurrentFont(shown);
    }
    if (color) {
        // Setting the colour would otherwise emit currentColorChanged and reach the pane as if the
        // user had picked it.
        const QSignalBlocker blocker(colorDialog());
        colorDialog()->setCurrentColor(*color);
    }
    showCentred(dialog);
}

void EffectWindowController::showColorPanelWithColor(const QColor& color)
{
    QColorDialog* dialog = colorDialog();
    {
        const QSignalBlocker blocker(dialog);
        dialog->setCurrentColor(color);
    }
    // The blocker's scope has ended here, so choices made in the shown dialog do reach
    // changeColor.
    showCentred(dialog);
}

void EffectWindowController::setFontPanelFont(const QFont& font)
{
    // Updates the dialog without emitting a change, so a pane can call this without getting its
    // own font back through changeFont. The dialog is created if needed, but not shown.
    const QSignalBlocker blocker(fontDialog());
    fontDialog()->setCurrentFont(font);
}

void EffectWindowController::hideFontAndColorDialogs()
{
    if (m_fontDialog) {
        m_fontDialog->hide();
    }
    if (m_colorDialog) {
        m_colorDialog->hide();
    }
}

// Finds the pane that receives a font or colour choice: Subtitle or Watermark, whichever is
// selected. With another tab, a hidden window, or no player or item it gives null, and changeFont
// and changeColor drop the choice.
EffectWindowPane* EffectWindowController::fontAndColorTarget() const
{
    if (!m_window || !m_window->isVisible() || !m_playerCtrl->effectPlayer() || !m_playerCtrl->mediaItem()) {
        return nullptr;
    }
    const int tag = selectedTag();
    return tag == kTypeSubtitle - 1 || tag == kTypeWatermark - 1 ? pane(tag) : nullptr;
}

void EffectWindowController::changeFont(const QFont& font)
{
    if (EffectWindowPane* target = fontAndColorTarget()) {
        target->changeFont(font);
    }
}

void EffectWindowController::changeColor(const QColor& color)
{
    if (EffectWindowPane* target = fontAndColorTarget()) {
        target->changeColor(color);
    }
}
