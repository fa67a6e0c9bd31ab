/*
 * Builds the main window from a header strip and a body, and swaps module pages in and out of that
 * body. A tab click arrives in toolBarItemChanged, which moves the indicator and calls a goto
 * method; that method makes its page from the registry on first use, hands the view to
 * addSubviewToBodyView and records the current page. Construction order matters: header widgets
 * and body first, then the tabs, then the indicator sized from them, then the first page, the
 * observers and the theme. Window resizes and closing come in through eventFilter. Pages belong to
 * this class while their shown views are children of the body, a split the destructor has to undo.
 */
#include "MainModule/AppEntry/MainWindowCtrl.h"

#include "BasicModule/AddToTaskAnimationWnd/AddToTaskAnimationWnd.h"
#include "BasicModule/DataCollection/GA/GaCollectManager.h"
#include "BasicModule/FormatSelector/FSTabIndicator.h"
#include "BasicModule/TimeScheduler/TimingAlertWnd.h"
#include "Basterra/IM_Logger.h"
#include "Foundation/CocoaAdditions/ApplicationTerminate.h"
#include "Foundation/CocoaAdditions/FontExtension.h"
#include "Foundation/CocoaAdditions/WindowAccessoryView.h"
#include "Foundation/CocoaAdditions/WindowCommon.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/MGPopupButton.h"
#include "Foundation/CocoaControl/ToolBar/QVToolBar.h"
#include "Foundation/CocoaControl/ToolBar/QVToolBarItem.h"
#include "Foundation/CocoaControl/Window/CustomTitleBarWindow.h"
#include "Foundation/Common/CommonConstants.h"
#include "Foundation/Common/CommonFunUI.h"
#include "Foundation/Common/GolobFun.h"
#include "Foundation/ThemeKit/Theme.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/ThemeKit/ThemeKitConstants.h"
#include "Foundation/ThemeKit/ThemeManager.h"
#include "Foundation/UIManager/UIManager.h"
#include "MainModule/AppEntry/QMSimpleWindow.h"
#include "Platform/AppPaths.h"
#include "Platform/MainQueue.h"
#include "Platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>

namespace {

// The header's look: the header colour with a square bottom edge and rounded top corners.
class HeaderView : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath face;
        face.addRoundedRect(QRectF(rect()), 4, 4);
        face.addRect(QRectF(0, height() - 4, width(), 4)); // the bottom edge square
        painter.fillPath(face.simplified(), ThemeColor::headerBgColor().color());
    }
};

// A page with nothing on it yet, in the window's colour.
class EmptyPage : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), ThemeColor::windowBackgroundColor().color());
    }
};

// Copies the colour's present value into the palette, so a theme change does not reach the widget
// until this is called again, as theme() does. A plain QWidget paints its Window colour only with
// autoFillBackground on.
void fillWith(QWidget* widget, const ThemeColor& color)
{
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color.color());
    widget->setPalette(palette);
}

struct TabSlices {
    int64_t tag;
    const char* image;
    const char* selected;
    const char* alternate;
};

// The slices theme() reloads for each tab. They repeat the names passed to addTabItem in
// setupToolBar, so a changed image has to be changed in both places. A row whose tab was not
// added, such as TagBurn, is skipped there.
const TabSlices kTabSlices[] = {
    {MainWindowCtrl::TagConvert, "window-142_", "window-146_", "window-144_"},
    {MainWindowCtrl::TagDownload, "window-148_", "window-152_", "window-150_"},
    {MainWindowCtrl::TagBurn, "window-154_", "window-157_", "window-155_"},
    {MainWindowCtrl::TagTransfer, "window-158_", "window-162_", "window-160_"},
    {MainWindowCtrl::TagToolbox, "window-165_", "window-169_", "window-167_"},
};

} // namespace

MainWindowCtrl::MainWindowCtrl(MainPageRegistry registry, std::function<bool()> allowDownload, QObject* parent)
    : QObject(parent), m_registry(std::move(registry)), m_allowDownload(std::move(allowDownload)),
      m_window(new CustomTitleBarWindow)
{
    m_window->setWindowTitle(CommonFunUI::bundleDisplayName());
    m_window->resize(1000, 720);
    m_window->setMinimumSize(900, 620);
    WindowCommon::zoomButtonHidden(m_window, true);
    // From here on resize and close events pass through eventFilter, which uses the header, tool
    // bar and indicator without null checks. All three must exist before the window delivers its
    // first resize.
    m_window->installEventFilter(this);

    m_header = new HeaderView;
    m_header->resize(m_window->width(), kHeaderHeight);
    m_titleLabel = new QLabel(m_header);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setFont(FontExtension::systemFontOfSize(12));
    m_feedback = new MGHoverButton(m_header);
    m_feedback->setFixedSize(24, 24);
    m_feedback->setVisible(bool(m_registry.feedback));
    connect(m_feedback, &QAbstractButton::clicked, this, [this] { clickFeedback(); });
    m_mediaBrowser = new MGPopupButton(m_header);
    m_mediaBrowser->setFixedSize(kMediaBrowserButtonWidth, 24);
    m_toolBar = new QVToolBar(m_header);
    m_lineView = new QWidget(m_header);
    fillWith(m_lineView, ThemeColor::lineIndicatorBG1());

    auto* body = new QWidget;
    m_body = body;
    fillWith(m_body, ThemeColor::windowBackgroundColor());
    m_window->setContentView(m_body);
    m_body->installEventFilter(this);

    setupToolBar();
    // Takes its x and width from the tool bar, so setupToolBar must have added and laid out the
    // tabs already.
    m_indicator = new FSTabIndicator(QRect(m_toolBar->x(), 0, m_toolBar->width(), kIndicatorHeight), 0, 0, m_lineView);
    m_indicator->setColor(ThemeColor::lineIndicatorBG1());
    m_indicator->setIndicatorColor(ThemeColor::lineIndicatorColor1());
    // Convert is the first tab added, so the indicator starts at x 0 of its own strip, one item
    // wide.
    m_indicator->moveToPoint(QRect(0, 0, int(m_toolBar->itemSize().width()), kIndicatorHeight), false);

    gotoConvertView();
    // Only creates the toolbox page; nothing is shown and the current page stays Convert.
    // isScreenRecording can then ask the page before its tab is ever opened.
    gotoToolboxView(false);
    NotificationCenter::defaultCenter().addObserver(this, kAppThemeDidChange, [this](const Notification&) { theme(); });
    registerHandOffObservers();
    initDeviceMediaLoadWndCtrl();
    theme();

    // The header sits in the title bar, 114 points high.
    WindowAccessoryView::addViewToTitleBarEX(m_window, m_header, 0, kHeaderHeight);
    // Stored as a number, not a live value. With the body starting at y 114 it is 114 + 2 = 116.
    m_window->setProperty("sheetTop", windowWillPositionSheet(QRect()).y());
    layoutHeader();
    // Once the window has its full height (the header included).
    setupMediaBrowser();
}

MainWindowCtrl::~MainWindowCtrl()
{
    // The observers' handlers use this object, so they are dropped before any of it is taken
    // apart.
    NotificationCenter::defaultCenter().removeObserver(this);
    // The pages own their views: they leave the body before the window goes.
    for (IModulePage* page :
         std::initializer_list<IModulePage*>{m_convert.get(), m_download.get(), m_transfer.get(), m_toolbox.get()}) {
        // Deleting the window deletes every child widget, and the page objects are destroyed only
        // after this destructor body. A view left in the body would be gone before the page that
        // owns it. setContentView is what makes the body the parent, so a view parented elsewhere
        // is left alone.
        if (page && page->view() && page->view()->parent() == m_body) {
            page->view()->hide();
            page->view()->setParent(nullptr);
        }
    }
    // The browser's view belongs to its host, which goes after the window.
    if (m_mediaBrowserHost && m_mediaBrowserHost->view() && m_mediaBrowserWindow) {
        m_mediaBrowserHost->view()->hide();
        m_mediaBrowserHost->view()->setParent(nullptr);
    }
    // The pointer is null if the window was already destroyed elsewhere. The filter comes off
    // first so that events sent during the deletion do not reach eventFilter while the header and
    // body are going away.
    if (m_window) {
        m_window->removeEventFilter(this);
        delete m_window;
    }
}

// Returns the gap first, then the item width. The match is exact and case-sensitive: "de" gives 16
// and 88, while "de_DE" falls through to the default 26 and 68.
MainWindowCtrl::TabMetrics MainWindowCtrl::tabMetricsForLanguage(const QString& language)
{
    if (language == QLatin1String("fr") || language == QLatin1String("de") || language == QLatin1String("ja")) {
        return {16, 88};
    }
    if (language == QLatin1String("es")) {
        return {16, 70};
    }
    if (language == QLatin1String("pt")) {
        return {10, 130};
    }
    if (language == QLatin1String("it")) {
        return {16, 86};
    }
    if (language == QLatin1String("ru")) {
        return {16, 100};
    }
    return {26, 68};
}

void MainWindowCtrl::setupToolBar()
{
    m_toolBar->setDrawSeparateLine(false);
    m_toolBar->setDirectionMode(ToolBarDirectionHorizontal);
    m_toolBar->setIsShowTip(false);
    m_toolBar->setDelegate(this);
    addTabItem(tr("Convert"), TagConvert, QStringLiteral("window-142_"), QStringLiteral("window-146_"),
               QStringLiteral("window-144_"));
    // Asked once, while the tabs are built; a later change of the answer neither adds nor removes
    // the tab.
    if (allowDownload()) {
        addTabItem(tr("Download"), TagDownload, QStringLiteral("window-148_"), QStringLiteral("window-152_"),
                   QStringLiteral("window-150_"));
    }
    // The Transfer module is reached through its tab once its page is registered.
    if (m_registry.transfer) {
        addTabItem(tr("Transfer"), TagTransfer, QStringLiteral("window-158_"), QStringLiteral("window-162_"),
                   QStringLiteral("window-160_"));
    }
    // Without a tab nothing would lead to the toolbox page; it comes with its subsystem.
    if (m_registry.toolbox) {
        addTabItem(tr("Toolbox"), TagToolbox, QStringLiteral("window-165_"), QStringLiteral("window-169_"),
                   QStringLiteral("window-167_"));
    }
    // Items are identified by their translated title, so this must be the same tr() text that was
    // given to addTabItem.
    if (!m_toolBar->selectedItem()) {
        m_toolBar->selectItemWithItemIdentifier(tr("Convert"));
    }
    // The bar's width depends on the number of items, so this follows the last addTabItem.
    layoutToolBar();
}

// Adds a tab, or only refreshes the images when one with this title exists. `item` is set just for
// a new tab: it is configured in full and added to the bar last, while an existing one is changed
// in place and not added twice.
void MainWindowCtrl::addTabItem(const QString& title, int64_t tag, const QString& image, const QString& selected,
                                const QString& alternate)
{
    QVToolBarItem* existing = m_toolBar->toolBarItemWithIdentifier(title);
    std::shared_ptr<QVToolBarItem> item;
    if (!existing) {
        item = std::make_shared<QVToolBarItem>(title);
        item->setLabel(title);
        item->setImagePosition(5);
        item->setImageHorMargin(8);
        item->setLabelColor(ThemeColor::commonTextColor());
        item->setLabelFont(FontExtension::systemFontOfSize(12));
        item->setSelectedFont(FontExtension::systemFontOfSize(12));
        item->setSelectedLabelColor(ThemeColor::color_A26EEA());
        item->setClickHideNewOrHot(false);
        item->setTag(tag);
        // The action captures this controller, so the item must not fire after the controller is
        // gone.
        item->setAction([this](QVToolBarItem* sender) { toolBarItemChanged(sender); });
        existing = item.get();
    }
    existing->setImage(UIManager::sliceNamedInWindow(image));
    existing->setSelectedImage(UIManager::sliceNamedInWindow(selected));
    existing->setAlternateImage(UIManager::sliceNamedInWindow(alternate));
    existing->setHoverSliceName(QStringLiteral("window-352_"));
    existing->setImageName(QStringLiteral("window"));
    if (item) {
        m_toolBar->addItem(item);
    }
}

void MainWindowCtrl::layoutToolBarForLanguage(const QString& language)
{
    // Remembered because layoutHeader runs again on every window resize and must keep using this
    // language. An empty string goes back to the interface language.
    m_language = language;
    layoutToolBar();
    layoutHeader();
    // Painted at once rather than scheduled with update(): toolBarItemFrame reports where an item
    // was last drawn, and the indicator move on the next line needs the new positions.
    m_toolBar->repaint();
    moveIndicatorToTag(m_toolBar->selectedItem() ? m_toolBar->selectedItem()->tag() : TagConvert);
}

// Sizes the bar to its tabs and centres it just above the indicator line. Four tabs with the
// default metrics take 4 * 68 + 3 * 26 = 350, so in a window 1000 wide the bar starts at x 325,
// and its y is 114 - 2 - 80 = 32. Without tabs the max() keeps the gap count from going negative.
void MainWindowCtrl::layoutToolBar()
{
    const TabMetrics metrics = tabMetricsForLanguage(m_language.isEmpty() ? CommonFunUI::localLanguage() : m_language);
    const int count = int(m_toolBar->allBarItem().size());
    const int width = count * metrics.itemWidth + std::max(0, count - 1) * metrics.gap;
    m_toolBar->setItemSize(QSizeF(metrics.itemWidth, kItemHeight));
    m_toolBar->setItemSpace(metrics.gap);
    const int headerWidth = m_window ? m_window->width() : m_header->width();
    m_toolBar->setGeometry((headerWidth - width) / 2, kHeaderHeight - kIndicatorHeight - kItemHeight, width,
                           kItemHeight);
    m_toolBar->update();
}

// Places everything in the header by hand from its present width, as no Qt layout is used. It
// relies on layoutToolBar for the bar's width and y and only centres the bar again.
void MainWindowCtrl::layoutHeader()
{
    const int width = m_header->width();
    // The same 72 is left free on both sides, so the centred text stays in the middle of the
    // window.
    m_titleLabel->setGeometry(72, 4, std::max(0, width - 144), 20);
    if (m_menu && !m_menu->isNativeMenuBar()) {
        // Below the window buttons, at the left of the header strip.
        m_menu->setGeometry(12, 28, std::min(420, width / 2), 22);
    }
    // In a header 1000 wide the button lands at 1000 - 16 - 24 = 960.
    m_feedback->move(width - 16 - m_feedback->width(), 4);
    // Some languages need a wider button; its right edge stays.
    const QPoint adjust =
        mediaBrowserButtonAdjustment(m_language.isEmpty() ? CommonFunUI::localLanguage() : m_language);
    // The point's y is a change of width here, not a vertical offset. In a header 1000 wide the
    // unadjusted button runs from 828 to 952; an adjustment of (-20, 20) would give x 808 and
    // width 144, again ending at 952.
    m_mediaBrowser->setFixedSize(kMediaBrowserButtonWidth + adjust.y(), 24);
    m_mediaBrowser->move(m_feedback->x() - 8 - kMediaBrowserButtonWidth + adjust.x(), 4);
    const int barWidth = m_toolBar->width();
    m_toolBar->move((width - barWidth) / 2, m_toolBar->y());
    m_lineView->setGeometry(0, kHeaderHeight - kIndicatorHeight, width, kIndicatorHeight);
    // The indicator is a child of the line view, which starts at x 0, so the tool bar's x is valid
    // in both.
    m_indicator->setGeometry(m_toolBar->x(), 0, barWidth, kIndicatorHeight);
}

// Watches without consuming: the base class returns false, so the window and body still handle
// their events. The body has no layout, so the shown page is stretched here; m_bodyContent turns
// null by itself if that view is deleted.
bool MainWindowCtrl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Resize) {
        m_header->resize(m_window->width(), kHeaderHeight);
        layoutHeader();
    } else if (watched == m_window && event->type() == QEvent::Close) {
        windowWillClose();
    } else if (watched == m_body && event->type() == QEvent::Resize && m_bodyContent) {
        m_bodyContent->setGeometry(m_body->rect());
    }
    return QObject::eventFilter(watched, event);
}

// `menu` must not be null. The header becomes its parent and so deletes it. setParent hides a
// widget, which is why a bar inside the window needs show() again. theme() runs here because the
// menu's style sheet can only be set once the bar is known.
void MainWindowCtrl::setMainMenu(QMenuBar* menu)
{
    m_menu = menu;
    menu->setParent(m_header);
    if (!menu->isNativeMenuBar()) {
        menu->setAutoFillBackground(false);
        menu->show();
    }
    theme();
    layoutHeader();
}

// Changes the text drawn in the header, not the title of the window itself, which the constructor
// sets. An empty title keeps the previous one.
void MainWindowCtrl::setWindowTitle(const QString& title)
{
    if (!title.isEmpty()) {
        m_titleLabel->setText(title);
    }
}

// One blank page, made on first need and shared by each module that has no page. It is a child of
// the body and is deleted with it.
QWidget* MainWindowCtrl::emptyPage()
{
    if (!m_emptyPage) {
        m_emptyPage = new EmptyPage(m_body);
    }
    return m_emptyPage;
}

// The previous page is hidden, not deleted or detached, because its owner keeps it for the next
// visit. A null view leaves the present page in place. setParent hides the new view, so show() has
// to come after it.
void MainWindowCtrl::setContentView(QWidget* view)
{
    if (!view || view == m_bodyContent) {
        return; // the page already shown is neither resized nor replaced
    }
    if (m_bodyContent) {
        m_bodyContent->hide();
    }
    view->setParent(m_body);
    view->setGeometry(m_body->rect());
    view->show();
    m_bodyContent = view;
}

void MainWindowCtrl::addSubviewToBodyView(QWidget* view)
{
    if (!MainQueue::isMainThread()) {
        // The view may be deleted before the main queue gets to this block; the guarded pointer is
        // then null and nothing is shown.
        QPointer<QWidget> guarded(view);
        MainQueue::async([this, guarded] {
            if (guarded) {
                setContentView(guarded);
            }
        });
        return;
    }
    setContentView(view);
}

// The view goes into the body before startShowView, so on the GUI thread the page is already
// parented and sized when it is told. That call is made on every visit, not just the first.
// Without a registered factory the blank page is shown and m_currentPage becomes null.
void MainWindowCtrl::gotoConvertView()
{
    if (!m_convert && m_registry.convert) {
        m_convert = m_registry.convert();
    }
    addSubviewToBodyView(m_convert ? m_convert->view() : emptyPage());
    m_toolBar->selectItemWithTag(TagConvert);
    if (m_convert) {
        m_convert->startShowView();
    }
    m_currentPage = m_convert.get();
}

void MainWindowCtrl::gotoDownloadView()
{
    if (!m_download && m_registry.download) {
        m_download = m_registry.download();
    }
    addSubviewToBodyView(m_download ? m_download->view() : emptyPage());
    // Moves the indicator itself, which the other goto methods leave to toolBarItemChanged, so it
    // also follows when the page is opened without a tab click.
    moveIndicatorToTag(TagDownload);
    m_toolBar->selectItemWithTag(TagDownload);
    m_currentPage = m_download.get();
}

void MainWindowCtrl::gotoTransferView()
{
    if (!m_transfer && m_registry.transfer) {
        m_transfer = m_registry.transfer();
    }
    addSubviewToBodyView(m_transfer ? m_transfer->view() : emptyPage());
    m_toolBar->selectItemWithTag(TagTransfer);
    if (m_transfer) {
        m_transfer->startShowView();
    }
    m_currentPage = m_transfer.get();
}

// With `show` false it stops once the page exists. With true it also runs the page's setup() each
// time, after the view is in the body.
void MainWindowCtrl::gotoToolboxView(bool show)
{
    if (!m_toolbox && m_registry.toolbox) {
        m_toolbox = m_registry.toolbox();
    }
    if (!show) {
        return;
    }
    addSubviewToBodyView(m_toolbox ? m_toolbox->view() : emptyPage());
    m_toolBar->selectItemWithTag(TagToolbox);
    if (m_toolbox) {
        m_toolbox->setup();
    }
    m_currentPage = m_toolbox.get();
}

QRect MainWindowCtrl::toolBarItemFrame(int64_t tag) const
{
    const QVToolBarItem* item = m_toolBar->toolBarItemWithTag(tag);
    return item ? m_toolBar->getItemFrame(item).toRect() : QRect();
}

// An empty frame, as for a tag without a tab, leaves the indicator where it is.
void MainWindowCtrl::moveIndicatorToTag(int64_t tag)
{
    const QRect frame = toolBarItemFrame(tag);
    if (!frame.isEmpty()) {
        m_indicator->moveToPoint(QRect(frame.x(), 0, frame.width(), kIndicatorHeight), true);
    }
}

void MainWindowCtrl::toolBarItemChanged(QVToolBarItem* sender)
{
    // A null sender counts as the Convert tab.
    const int64_t tag = sender ? sender->tag() : TagConvert;
    moveIndicatorToTag(tag);
    switch (tag) {
    case TagDownload:
        gotoDownloadView();
        break;
    case TagTransfer:
        gotoTransferView();
        break;
    case TagToolbox:
        gotoToolboxView(true);
        break;
    // These tags have no page here, so the body keeps what it shows.
    case TagBurn:
    case TagEdit:
        break;
    default:
        gotoConvertView();
        break;
    }
}

bool MainWindowCtrl::toolBarShouldSelectItem(QVToolBar*, QVToolBarItem*)
{
    return true;
}

// Without a callback downloading is allowed.
bool MainWindowCtrl::allowDownload() const
{
    return !m_allowDownload || m_allowDownload();
}

// Asks only the Download and Convert pages; one that has not been created yet counts as idle.
bool MainWindowCtrl::isHasTask() const
{
    return (m_download && m_download->isHasTask()) || (m_convert && m_convert->isHasTask());
}

bool MainWindowCtrl::isScreenRecording() const
{
    return (m_download && m_download->isRecording()) || (m_toolbox && m_toolbox->isRecording());
}

// Replaces only y; x, width and height pass through. Without a content view the nominal header
// height stands in for the body's top.
QRect MainWindowCtrl::windowWillPositionSheet(const QRect& rect) const
{
    // The body starts below the header; the indicator is the header's last line.
    const int top = m_window && m_window->contentView() ? m_window->contentView()->mapTo(m_window, QPoint(0, 0)).y()
                                                        : kHeaderHeight;
    return {rect.x(), top + kIndicatorHeight, rect.width(), rect.height()};
}

// Palettes, slices and style sheets hold values fixed when they were set, so each is written again
// here. Called at the end of construction, on every theme notification and when the menu arrives.
void MainWindowCtrl::theme()
{
    fillWith(m_lineView, ThemeColor::lineIndicatorBG1());
    fillWith(m_body, ThemeColor::windowBackgroundColor());
    QPalette palette = m_titleLabel->palette();
    palette.setColor(QPalette::WindowText, ThemeColor::commonTextColor().color());
    m_titleLabel->setPalette(palette);
    m_indicator->setColor(ThemeColor::lineIndicatorBG1());
    m_indicator->setIndicatorColor(ThemeColor::lineIndicatorColor1());
    UIManager::setupHoverButtonThemeInWindow(m_feedback,
                                             QStringLiteral("window-372_,window-370_,window-370_,window-372_"));
    m_feedback->setToolTip(tr("Feedback"));
    for (const TabSlices& slices : kTabSlices) {
        if (QVToolBarItem* item = m_toolBar->toolBarItemWithTag(slices.tag)) {
            item->setImage(UIManager::sliceNamedInWindow(QLatin1String(slices.image)));
            item->setSelectedImage(UIManager::sliceNamedInWindow(QLatin1String(slices.selected)));
            item->setAlternateImage(UIManager::sliceNamedInWindow(QLatin1String(slices.alternate)));
            item->setHoverSliceName(QStringLiteral("window-352_"));
            item->setImageName(QStringLiteral("window"));
        }
    }
    if (m_menu) {
        // The menu strip blends into the header.
        m_menu->setStyleSheet(QStringLiteral("QMenuBar { background: transparent; color: %1; }"
                                             "QMenuBar::item { background: transparent; padding: 2px 8px; }"
                                             "QMenuBar::item:selected { background: %2; }")
                                  .arg(ThemeColor::commonTextColor().color().name(),
                                       ThemeColor::headerBgColor().color().lighter(140).name()));
    }
    themeMediaBrowser();
    m_toolBar->update();
    m_header->update();
}

void MainWindowCtrl::clickFeedback()
{
    if (!m_registry.feedback) {
        return;
    }
    const QString logs = AppPaths::stateDir() + QStringLiteral("/logs");
    const QStringList paths{IM_Logger::share().logFilePath(), logs + QStringLiteral("/capture.log"),
                            GolobFun::downloadFailedLogPath()};
    if (!m_feedbackReporter) {
        // The reporter is made on the first click and kept. The same object serves later clicks,
        // so the email is emptied and resetFeedback called before each run.
        m_feedbackReporter = m_registry.feedback();
        m_feedbackReporter->setDelegate(this);
    }
    m_feedbackReporter->addProductLogPaths(paths);
    m_feedbackReporter->addDownloadFailedURL(GolobFun::getLastFailedURLS());
    m_feedbackReporter->setEmail(QString());
    m_feedbackReporter->resetFeedback();
    // 0 for a dark theme, 1 for a light one and also when no theme is set.
    m_feedbackReporter->setThemeStyle(ThemeManager::share().theme() && ThemeManager::share().theme()->isDark() ? 0 : 1);
    m_feedbackReporter->setFrameOriginWithParentRect(m_window->frameGeometry());
    m_feedbackReporter->runModal();
}

void MainWindowCtrl::feedbackDidSendSuccess(IFeedbackReporter&)
{
    GaCollectManager::shareNewGaCollectManager().sendCollectActionLabelLabValue(
        QStringLiteral("FeedBack"), QStringLiteral("Send"), QStringLiteral("S"), QString());
}

// The code becomes part of the label: 404 is sent as "F-404", where a success sends "S".
void MainWindowCtrl::feedbackDidSendFailed(IFeedbackReporter&, int64_t code)
{
    GaCollectManager::shareNewGaCollectManager().sendCollectActionLabelLabValue(
        QStringLiteral("FeedBack"), QStringLiteral("Send"), QStringLiteral("F-%1").arg(code), QString());
}

void MainWindowCtrl::windowWillClose()
{
    // Done before the termination check, so the count is collected whether the close starts the
    // quit or is part of one already running.
    if (m_convert) {
        m_convert->dataCollectConvertCount();
    }
    // Closing the main window quits, whatever else is open; during the quit it starts no second.
    if (ApplicationTerminate::isTerminating()) {
        return;
    }
    // Queued because this runs inside the window's close event; the quit starts after control is
    // back in the event loop.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}
