/*
 * Builds the clip browser sheet on first use and keeps its pop-up, grid and check box in step with
 * the camera manager. A camera change reloads m_cameraList, prunes the cached day tables, refills
 * the pop-up and then shows the selected camera's table in the grid. Tables are cached by serial
 * number, while clips are matched by pointer, so the grid, the player and thumbnail updates must
 * refer to the same clip objects. Load hands copies of the checked clips to the delegate. Both
 * Load and Cancel end the dialog, and its finished signal stops the listening and tells the
 * delegate.
 */
#include "MainModule/LoadCamDevice/MTVideoBrowserWindowController.h"

#include "DataModule/CameraDevice/cameraMediaItem.h"
#include "Foundation/CocoaAdditions/ApplicationAppMainWindow.h"
#include "Foundation/CocoaAdditions/WindowCommon.h"
#include "Foundation/CocoaControl/Control/CustomPopUpButton.h"
#include "Foundation/CocoaControl/View/ICameraDeviceSource.h"
#include "Foundation/CocoaControl/View/ImageBackgroundView.h"
#include "Foundation/GlobalDefine/GlobalFunction.h"
#include "MainModule/LoadCamDevice/MTMediaBrowserViewController.h"
#include "MainModule/LoadCamDevice/MTPlayerView.h"
#include "MainModule/LoadCamDevice/MTPlayerViewController.h"
#include "MainModule/LoadCamDevice/MTScrollView.h"
#include "MainModule/LoadCamDevice/MTVIdeoBrowserWindowContentView.h"
#include "MainModule/LoadCamDevice/MTVideoBrowserWindowControllerProtocal.h"
#include "Platform/NotificationCenter.h"
#include "Questrel/IM_MediaItem.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLoggingCategory>
#include <QPainterPath>
#include <QPushButton>
#include <QRegion>
#include <QSet>
#include <QStyle>

Q_LOGGING_CATEGORY(lcClipBrowser, "castravo.camera.browser")

namespace {

constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 28;
constexpr int kPopUpHeight = 26;
// The grid's visible width, which gives gaps of 14 between four thumbnails 178 wide.
constexpr int kGridWidth = 782;

// The context is fixed to the class name, under which the translation files must list these texts.
// Without a translation Qt returns the text itself.
QString localized(const char* text)
{
    return QCoreApplication::translate("MTVideoBrowserWindowController", text);
}

// An empty vendor name would leave a leading space, so the product name then stands alone. The
// two-argument arg fills both places in one pass, so a "%2" inside a vendor name is not replaced.
QString cameraTitle(const cameraMediaItem& camera)
{
    return camera.vendorName().isEmpty() ? camera.productName()
                                         : QStringLiteral("%1 %2").arg(camera.vendorName(), camera.productName());
}

} // namespace

MTVideoBrowserWindowController::MTVideoBrowserWindowController(ICameraDeviceSource& manager,
                                                               PlayerEngineFactory playerEngine, QObject* parent)
    : QObject(parent), m_manager(manager), m_playerEngine(std::move(playerEngine))
{
}

MTVideoBrowserWindowController::~MTVideoBrowserWindowController()
{
    // The cameras keep their own delegate (the data source): their later loads and thumbnails
    // must still reach it.
    stopListening();
    // The delegate is cleared before the reset, so nothing the player does while it is destroyed
    // can call back into this half-destroyed browser. The same goes for the grid controller below.
    if (m_playerViewController) {
        m_playerViewController->setDelegate(nullptr);
    }
    m_playerViewController.reset();
    if (m_mediaBrowserViewController) {
        m_mediaBrowserViewController->setDelegate(nullptr);
    }
    m_mediaBrowserViewController.reset();
    // Deleting the window emits destroyed, which would run windowDidDestroy during this
    // destructor, so the connections go first.
    if (m_window) {
        disconnect(m_window, nullptr, this, nullptr);
    }
    delete m_window;
}

void MTVideoBrowserWindowController::windowDidDestroy()
{
    // The window went with the window it was a sheet of, taking the grid and the player along.
    stopListening();
    // The widgets were children of the window, so their raw pointers are only nulled, not deleted.
    // The selection and the cached tables stay, and a later call of window() builds a new window
    // that shows them again.
    m_playerViewController.reset();
    m_mediaBrowserViewController.reset();
    m_videoBrowserView = nullptr;
    m_videoView = nullptr;
    m_checkBox = nullptr;
    m_cancleButton = nullptr;
    m_loadButton = nullptr;
    m_cameraListPopUpButton = nullptr;
    m_imageBackGroundView = nullptr;
}

// Defined here because the header only forward-declares the view's class, and the conversion to
// QWidget needs its full definition.
QWidget* MTVideoBrowserWindowController::videoBrowserView() const
{
    return m_videoBrowserView;
}

QDialog* MTVideoBrowserWindowController::window()
{
    if (!m_window) {
        windowDidLoad();
    }
    return m_window;
}

// Places everything by absolute geometry without layouts, which works because the window's size is
// fixed. With a scroller 16 wide the width is 782 + 16 + 40 = 838.
void MTVideoBrowserWindowController::windowDidLoad()
{
    m_window = new QDialog(nullptr, Qt::Sheet | Qt::FramelessWindowHint);
    m_window->setObjectName(QStringLiteral("MTVideoBrowserWindow"));
    m_window->setWindowTitle(localized("Load Camcorder Files"));
    m_window->setWindowModality(Qt::WindowModal);
    m_window->setAttribute(Qt::WA_TranslucentBackground);
    m_window->setAutoFillBackground(false);

    // The grid's holder leaves room for the vertical scroller beside the grid.
    const int scroller = m_window->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int width = kGridWidth + scroller + 2 * kMargin;
    m_window->setFixedSize(width, kWindowHeight);

    m_videoBrowserView = new MTVIdeoBrowserWindowContentView(m_window);
    m_videoBrowserView->setGeometry(0, 0, width, kWindowHeight);

    m_cameraListPopUpButton = new CustomPopUpButton(m_videoBrowserView);
    m_cameraListPopUpButton->setUseSystemDraw(true);
    m_cameraListPopUpButton->setGeometry(kMargin, 14, 300, kPopUpHeight);

    const int videoTop = 14 + kPopUpHeight + 12;
    m_videoView = new QWidget(m_videoBrowserView);
    // Here videoTop is 14 + 26 + 12 = 52, so the grid is 600 - 53 - 10 - 52 = 485 high. It ends at
    // 537, 10 above the footer, which starts at 547.
    m_videoView->setGeometry(kMargin, videoTop, kGridWidth + scroller, kWindowHeight - kFooterHeight - 10 - videoTop);

    m_imageBackGroundView = new ImageBackgroundView(m_videoBrowserView);
    m_imageBackGroundView->setGeometry(0, kWindowHeight - kFooterHeight, width, kFooterHeight);
    m_imageBackGroundView->setBackgroundImage(imageNamed(QStringLiteral("footer_bg")));
    // The footer follows the panel's rounded bottom corners.
    QPainterPath footerShape;
    // The shape starts 10 above the footer, more than the corner radius of 5, so its rounded top
    // corners fall outside the widget and only the bottom ones cut it.
    footerShape.addRoundedRect(QRectF(0, -10, width, kFooterHeight + 10),
                               MTVIdeoBrowserWindowContentView::kCornerRadius,
                               MTVIdeoBrowserWindowContentView::kCornerRadius);
    m_imageBackGroundView->setMask(QRegion(footerShape.toFillPolygon().toPolygon()));

    m_checkBox = new QCheckBox(localized("Select All"), m_imageBackGroundView);
    m_checkBox->setChecked(true);
    m_checkBox->setGeometry(kMargin, (kFooterHeight - 22) / 2, 200, 22);
    QPalette palette = m_checkBox->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    m_checkBox->setPalette(palette);
    // Connected to clicked, not toggled: clicked comes from the user and not from setChecked, so
    // the code can update the box without changing the clips' check states.
    connect(m_checkBox, &QCheckBox::clicked, this, &MTVideoBrowserWindowController::selectAll);

    m_loadButton = new QPushButton(localized("Load"), m_imageBackGroundView);
    m_loadButton->setGeometry(width - kMargin - kButtonWidth, (kFooterHeight - kButtonHeight) / 2, kButtonWidth,
                              kButtonHeight);
    m_loadButton->setDefault(true);
    connect(m_loadButton, &QPushButton::clicked, this, &MTVideoBrowserWindowController::loadAll);
    m_cancleButton = new QPushButton(localized("Cancel"), m_imageBackGroundView);
    m_cancleButton->setGeometry(m_loadButton->x() - 12 - kButtonWidth, m_loadButton->y(), kButtonWidth, kButtonHeight);
    connect(m_cancleButton, &QPushButton::clicked, this, &MTVideoBrowserWindowController::cancle);

    m_mediaBrowserViewController = std::make_unique<MTMediaBrowserViewController>();
    m_mediaBrowserViewController->setDelegate(this);
    MTScrollView* grid = m_mediaBrowserViewController->view();
    grid->setParent(m_videoView);
    grid->setGeometry(0, 0, m_videoView->width(), m_videoView->height());

    connect(m_window, &QDialog::finished, this, [this] { windowShouldClose(); });
    connect(m_window, &QObject::destroyed, this, &MTVideoBrowserWindowController::windowDidDestroy);
    // Comes last because it fills the pop-up, the grid and the check box, and with no camera
    // listed ends the sheet, which relies on the finished connection above.
    initCameraParameter();
}

int MTVideoBrowserWindowController::showCustomDialog(QWidget* parent)
{
    WindowCommon::beginSheet(window(), parent);
    return 0;
}

// Safe to repeat on every camera change, since m_listening keeps the browser from registering
// twice. The list must be fresh before the tables are pruned against it, and the pop-up is
// refilled last because that may show a table.
void MTVideoBrowserWindowController::initCameraParameter()
{
    m_cameraList.clear();
    for (int32_t i = 0; i < m_manager.cameraMediaItemCount(); ++i) {
        if (auto camera = m_manager.cameraMediaItemAtIndex(i)) {
            m_cameraList.append(camera);
        }
    }
    if (!m_listening) {
        m_manager.addDelegate(this);
        m_listening = true;
    }
    clearSourceDict();
    reloadPopupButtonMune();
}

// A camera that leaves the list loses its table and with it the check states; if it comes back,
// its clips start out checked again.
void MTVideoBrowserWindowController::clearSourceDict()
{
    QSet<QString> listed;
    for (const auto& camera : std::as_const(m_cameraList)) {
        listed.insert(camera->serialNumberID());
    }
    for (auto it = m_sourceDict.begin(); it != m_sourceDict.end();) {
        // erase returns the entry after the removed one, so the loop advances here and not in its
        // header.
        it = listed.contains(it.key()) ? std::next(it) : m_sourceDict.erase(it);
    }
}

// Entries are added in the order of m_cameraList, because updateCameraItemMenu uses a camera's
// list index as its pop-up index.
void MTVideoBrowserWindowController::reloadPopupButtonMune()
{
    if (!m_cameraListPopUpButton) {
        return;
    }
    m_cameraListPopUpButton->removeAllItems();
    for (const auto& camera : std::as_const(m_cameraList)) {
        const auto entry = m_cameraListPopUpButton->addItemWithTitle(cameraTitle(*camera));
        // The entry carries the serial number, which cameraItemChanged looks up in the current
        // list, rather than a pointer to the camera.
        entry->setRepresentedObject(camera->serialNumberID());
        entry->setAction([this](CMMenuItem* sender) { cameraItemChanged(sender); });
    }
    // With nothing selected, the last listed camera is chosen, and setSelectedCameraMediaItem
    // refreshes the menu and grid itself, hence the early return. An empty list ends the sheet as
    // cancelled.
    if (!m_selectedItem) {
        if (m_cameraList.isEmpty()) {
            cancle();
        } else {
            setSelectedCameraMediaItem(m_cameraList.last());
        }
        return;
    }
    updateCameraItemMenu();
    updateSelectedCameraView();
}

// Before the window is built the choice is only remembered, and windowDidLoad shows it through
// initCameraParameter. Selecting the same object again does nothing, and null clears the selection
// without touching the grid.
void MTVideoBrowserWindowController::setSelectedCameraMediaItem(const std::shared_ptr<cameraMediaItem>& camera)
{
    if (camera == m_selectedItem) {
        return;
    }
    m_selectedItem = camera;
    if (camera && m_mediaBrowserViewController) {
        qCInfo(lcClipBrowser) << "setSelectedCameraMediaItem:" << camera->productName();
        updateCameraItemMenu();
        updateSelectedCameraView();
    }
}

// Searches the manager rather than m_cameraList, so it also works before the window is built. An
// unknown serial number leaves the selection as it is.
void MTVideoBrowserWindowController::setSelectedCameraID(const QString& serialNumberID)
{
    for (int32_t i = 0; i < m_manager.cameraMediaItemCount(); ++i) {
        const auto camera = m_manager.cameraMediaItemAtIndex(i);
        if (camera && camera->serialNumberID() == serialNumberID) {
            setSelectedCameraMediaItem(camera);
            return;
        }
    }
}

void MTVideoBrowserWindowController::cameraItemChanged(CMMenuItem* sender)
{
    if (!sender) {
        return;
    }
    const QString serial = sender->representedObject().toString();
    for (const auto& camera : std::as_const(m_cameraList)) {
        if (camera->serialNumberID() == serial) {
            setSelectedCameraMediaItem(camera);
            return;
        }
    }
}

// Without a selection this picks the last camera, and setSelectedCameraMediaItem calls back here
// once with the selection set. A selected camera missing from the list gives index -1, and the
// pop-up is left alone.
void MTVideoBrowserWindowController::updateCameraItemMenu()
{
    if (!m_selectedItem) {
        if (!m_cameraList.isEmpty()) {
            setSelectedCameraMediaItem(m_cameraList.last());
        }
        return;
    }
    const auto index = m_cameraList.indexOf(m_selectedItem);
    if (index >= 0 && m_cameraListPopUpButton) {
        m_cameraListPopUpButton->selectItemAtIndex(index);
    }
}

// This text is the key of the day tables. Building a table and finding a clip's section both go
// through here, so an override must give the same text for the same clip each time.
QString MTVideoBrowserWindowController::getFileCreateStr(const IM_MediaItem& clip) const
{
    return clip.fileCreateDate().toString(QStringLiteral("yyyy-MM-dd"));
}

void MTVideoBrowserWindowController::updateSelectedCameraView()
{
    if (!m_mediaBrowserViewController) {
        return;
    }
    if (!m_selectedItem) {
        m_mediaBrowserViewController->changedDataSource(nullptr);
        return;
    }
    // The table is built on the camera's first showing, with every clip checked, and reused
    // afterwards. Three clips, two from one day and one from the next, give two keys with lists of
    // 2 and 1.
    auto table = m_sourceDict.value(m_selectedItem->serialNumberID());
    if (!table) {
        table = std::make_shared<MTMediaDayTable>();
        for (const auto& clip : m_selectedItem->mediaItemArr()) {
            (*table)[getFileCreateStr(*clip)].append(std::make_shared<MTMediaItem>(MTMediaItem{clip, true}));
        }
        m_sourceDict.insert(m_selectedItem->serialNumberID(), table);
    }
    m_mediaBrowserViewController->changedDataSource(table);
    // Select All tells whether every clip of the camera shown is checked.
    m_checkBox->setChecked(!m_mediaBrowserViewController->hasUnselectedItems());
}

// Hands out a copy() of each checked clip, not the objects held by the day tables. Before the grid
// exists the list is empty.
QList<std::shared_ptr<IM_MediaItem>> MTVideoBrowserWindowController::getSelectedMediaItems() const
{
    QList<std::shared_ptr<IM_MediaItem>> copies;
    if (!m_mediaBrowserViewController) {
        return copies;
    }
    for (const auto& clip : m_mediaBrowserViewController->getSelectedItems()) {
        copies.append(clip->copy());
    }
    return copies;
}

// Follows the grid's sorted days and returns the table's own clip objects, checked or not. The
// player gets this list for stepping between clips.
QList<std::shared_ptr<IM_MediaItem>> MTVideoBrowserWindowController::getMediaItems() const
{
    QList<std::shared_ptr<IM_MediaItem>> clips;
    if (!m_mediaBrowserViewController || !m_mediaBrowserViewController->getDict()) {
        return clips;
    }
    const auto table = m_mediaBrowserViewController->getDict();
    for (const QString& day : m_mediaBrowserViewController->getSortedKeys()) {
        for (const auto& item : table->value(day)) {
            clips.append(item->mediaItem);
        }
    }
    return clips;
}

// The box has already changed when clicked arrives, so isChecked gives the state the user just
// chose.
void MTVideoBrowserWindowController::selectAll()
{
    if (!m_mediaBrowserViewController) {
        return;
    }
    if (m_checkBox->isChecked()) {
        m_mediaBrowserViewController->selectAllVideos();
    } else {
        m_mediaBrowserViewController->unSelectAllVideos();
    }
}

void MTVideoBrowserWindowController::allVideoDidSelected()
{
    if (m_checkBox) {
        m_checkBox->setChecked(true);
    }
}

void MTVideoBrowserWindowController::anyVideoDidDiselected()
{
    if (m_checkBox) {
        m_checkBox->setChecked(false);
    }
}

// The delegate receives the clips before endSheet, so loadItemsWithThumbmail comes before
// windowDidClose. With nothing checked it receives an empty list.
void MTVideoBrowserWindowController::loadAll()
{
    NotificationCenter::defaultCenter().postNotification(kLoadAVCHDToConverterNotification);
    if (m_delegate) {
        m_delegate->loadItemsWithThumbmail(getSelectedMediaItems());
    }
    endSheet(kCodeLoad);
}

void MTVideoBrowserWindowController::cancle()
{
    endSheet(kCodeCancel);
}

// done emits finished, which runs windowShouldClose. Once the window is destroyed the QPointer is
// null and this does nothing.
void MTVideoBrowserWindowController::endSheet(int code)
{
    if (m_window) {
        m_window->done(code);
    }
}

// Runs for Load and Cancel alike. Listening stops first, so the browser is no longer registered
// with the manager when the delegate hears of the end.
bool MTVideoBrowserWindowController::windowShouldClose()
{
    stopListening();
    if (m_delegate) {
        m_delegate->windowDidClose();
    }
    return true;
}

// The flag pairs each addDelegate with one deleteDelegate, so the sheet's end and the later
// destructor can both call this.
void MTVideoBrowserWindowController::stopListening()
{
    if (m_listening) {
        m_manager.deleteDelegate(this);
        m_listening = false;
    }
}

void MTVideoBrowserWindowController::centerToMainWindow(QWidget* window)
{
    if (!window) {
        return;
    }
    const QWidget* main = ApplicationAppMainWindow::applicationMainWindow();
    const QRect mainFrame = main ? main->frameGeometry() : QRect();
    qCInfo(lcClipBrowser) << "window mainFrame:" << mainFrame;
    // Without a main window the window is centred on its screen rather than on the origin.
    WindowCommon::moveWindowToCenter(window, mainFrame);
    qCInfo(lcClipBrowser) << "window setNewFrame:" << window->frameGeometry();
}

// The list and pop-up are refreshed first, so the new camera already has an entry when it is
// selected. The refresh alone would keep the earlier selection.
void MTVideoBrowserWindowController::notifyMediaVideoAddItem(const std::shared_ptr<cameraMediaItem>& item)
{
    initCameraParameter();
    if (item) {
        setSelectedCameraID(item->serialNumberID());
    }
}

// The selection is dropped whichever camera went, so the reload picks the last one left, or ends
// the sheet if none is.
void MTVideoBrowserWindowController::notifyMediaVideoDeleteItem(const std::shared_ptr<cameraMediaItem>&)
{
    m_selectedItem.reset();
    initCameraParameter();
}

// Finds the clip's cell by day, then by pointer: the third clip of the second day is section 1,
// item 2. A clip that is not in the table shown is ignored, so updates for other cameras change
// nothing.
void MTVideoBrowserWindowController::notifyUpdataThumbnail(const std::shared_ptr<cameraMediaItem>&,
                                                           const std::shared_ptr<IM_MediaItem>& clip)
{
    if (!m_mediaBrowserViewController || !clip || !m_mediaBrowserViewController->getDict()) {
        return;
    }
    const QString day = getFileCreateStr(*clip);
    const int section = static_cast<int>(m_mediaBrowserViewController->getSortedKeys().indexOf(day));
    if (section < 0) {
        return;
    }
    const auto items = m_mediaBrowserViewController->getDict()->value(day);
    for (int i = 0; i < items.size(); ++i) {
        if (items.at(i)->mediaItem == clip) {
            m_mediaBrowserViewController->updateRowAtIndexPath(MTMediaBrowserIndexPath::forItem(section, i));
            return;
        }
    }
}

// The player is created on the first play and then reused. Its view comes without a parent, so it
// is put into the sheet, and show is needed because setParent hides a widget. The clip list is set
// before playback starts, so that it is there for previous and next.
void MTVideoBrowserWindowController::playMediaItem(const std::shared_ptr<IM_MediaItem>& item)
{
    QDialog* sheet = window();
    if (!m_playerViewController) {
        m_playerViewController = std::make_unique<MTPlayerViewController>(m_playerEngine ? m_playerEngine() : nullptr);
        m_playerViewController->setDelegate(this);
        m_playerViewController->view()->setParent(sheet);
    }
    MTPlayerView* playerView = m_playerViewController->view();
    playerView->setGeometry(0, 0, sheet->width(), sheet->height());
    m_videoBrowserView->hide();
    playerView->show();
    playerView->raise();
    m_playerViewController->setMediaItems(getMediaItems());
    m_playerViewController->playMediaItem(item);
}

// Undoes the view switch of playMediaItem. The player is only hidden and stays ready for the next
// clip.
void MTVideoBrowserWindowController::playDidStop()
{
    if (m_playerViewController) {
        m_playerViewController->view()->hide();
    }
    if (m_videoBrowserView) {
        m_videoBrowserView->show();
    }
}
