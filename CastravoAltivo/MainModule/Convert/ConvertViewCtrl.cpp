/*
 * Runs a page that switches between a converting and a converted list, with bars of controls
 * around them. The constructor makes both list controllers, but the widgets wait for the first
 * view() call, so code that needs them and can run earlier checks m_view or calls view() itself.
 * Files and items handed in go to the converting list, which reports back through the
 * convertingView methods; finished tasks are passed to the converted list. One list's view at a
 * time sits in m_bodyBox, and bodyContent() tells the current tab from it. Output folder, merging
 * and high speed are kept in UserDefaults, from which the controls take their state.
 */
#include "MainModule/Convert/ConvertViewCtrl.h"

#include "BasicModule/MessageBox/MGMessageBox.h"
#include "BasicModule/Preferences/PreferencesConstants.h"
#include "BasicModule/TimeScheduler/TimeSchedulerViewCtrl.h"
#include "DataModule/Converter/ConverterConstants.h"
#include "DataModule/Converter/Model/External/IM_MediaItem+Extended.h"
#include "Foundation/CocoaAdditions/ApplicationAppMainWindow.h"
#include "Foundation/CocoaControl/Cell/SearchField.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/MGPopupButton.h"
#include "Foundation/CocoaControl/Control/MGPullDownButton.h"
#include "Foundation/CocoaControl/View/BackgroundView.h"
#include "Foundation/CocoaControl/Window/ModalRunDialog.h"
#include "Foundation/Common/CommonFunUI.h"
#include "Foundation/Common/ViewAdaptFrame.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/ThemeKit/ThemeKitConstants.h"
#include "MainModule/Convert/Convertered/ConverteredViewCtrl.h"
#include "MainModule/Convert/Convertering/ConvertingConstants.h"
#include "MainModule/Convert/Convertering/ConvertingHandOffServices.h"
#include "MainModule/Convert/Convertering/ConvertingViewCtrl.h"
#include "MainModule/Convert/ITurboAminWindowCtrl.h"
#include "MainModule/Edit/Effect/EffectWindowController.h"
#include "MainModule/Edit/Trim/TrimWindowController.h"
#include "MainModule/MediaPlayer/MediaPlayerItem.h"
#include "MainModule/MediaPlayer/MediaPlayerWinCtrl.h"
#include "MainModule/ToolBox/VideoCompress/VCompressWndCtrl.h"
#include "Menvoy/CMMenu.h"
#include "Menvoy/CMMenuItem.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "Velmora/EncFormatMgr.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>

#include <unistd.h>

namespace {

// Tags of the output-folder menu.
constexpr int64_t kTagOutputFolder = 101;
constexpr int64_t kTagSameAsSource = 102;
constexpr int64_t kTagOther = 103;

// Heights of the page's bars.
constexpr int kTabBarHeight = 44;
constexpr int kActionBarHeight = 48;
constexpr int kBottomBarHeight = 56;
// Space between the outermost controls of a bar and the page's left and right edges.
constexpr int kMargin = 16;

const QString kAddFromMobileNotification = QStringLiteral("AddMediaItemFromMobileDevicesNotification");
const QString kAddFromCamcorderNotification = QStringLiteral("AddMediaItemFromCamerDevicesNotification");

QLabel* makeLabel(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    return label;
}

// The palette stores the colour as it is at this moment, so a label does not follow the theme by
// itself; theme() calls this again after every change.
void setLabelColor(QLabel* label, const ThemeColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// Takes one slice name per button state. Callers whose button looks the same in every state pass
// one name four times, and an on/off switch gets its look from the caller choosing another name.
void styleSlices(MGHoverButton* button, const QString& sheet, const QString& normal, const QString& hover,
                 const QString& down, const QString& disabled)
{
    button->setDrawMode(0);
    button->setImageName(sheet);
    button->setNormalSliceName(normal);
    button->setHoverSliceName(hover);
    button->setDownSliceName(down);
    button->setDisableSliceName(disabled);
    button->update();
}

// False for a folder that does not exist as well, since access fails for it too.
bool isWritableFolder(const QString& folder)
{
    return ::access(QFile::encodeName(folder).constData(), W_OK) == 0;
}

// Returns at once; `done` runs later, when the dialog finishes, with the chosen folder or with an
// empty list after a cancel. The dialog deletes itself on close, so nobody has to keep the
// pointer. Without a window to attach to, it blocks the whole application instead of one window.
void chooseFolderSheet(QWidget* window, const QString& startFolder, std::function<void(const QStringList&)> done)
{
    auto* dialog = new QFileDialog(window, QString(), startFolder);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    dialog->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
        done(result == QDialog::Accepted ? dialog->selectedFiles() : QStringList());
    });
    dialog->open();
}

} // namespace

ConvertViewCtrl::ConvertViewCtrl(QObject* parent) : QObject(parent)
{
    // Working defaults, which setServices can replace. createTurboWindow gets none here, and
    // clickHighSpeedMode copes with its absence.
    m_services.chooseFolder = chooseFolderSheet;
    m_services.revealFolder = [](const QString& folder) { CommonFunUI::showFileInFinder(folder); };

    m_convertingViewCtrl = std::make_unique<ConvertingViewCtrl>();
    m_convertingViewCtrl->setMedialistType(0);
    m_convertingViewCtrl->setDelegate(this);
    ConvertingHandOffServices handOffs;
    handOffs.createTrimWindow = [] { return std::make_unique<TrimWindowController>(); };
    handOffs.createEffectWindow = [](int32_t pane) { return std::make_unique<EffectWindowController>(pane); };
    handOffs.createVideoCompressWindow = [] { return std::make_unique<VCompressWndCtrl>(); };
    // The player window is made when a row first plays.
    handOffs.sharedPlayerWindow = []() -> IMediaPlayerWindow* { return &MediaPlayerWinCtrl::shared(); };
    handOffs.sharedPlayerWindowIfMade = []() -> IMediaPlayerWindow* { return MediaPlayerWinCtrl::sharedIfMade(); };
    m_convertingViewCtrl->setHandOffServices(std::move(handOffs));
    m_converteredViewCtrl = std::make_unique<ConverteredViewCtrl>();
    ConverteredListServices convertedServices;
    // The raw pointer is held by a callback that the list itself is given. The player gets the
    // same pointer as the list it plays from, which is why the destructor calls forgetList before
    // the list is deleted.
    convertedServices.play = [list = m_converteredViewCtrl.get()](const MediaListFiles::PlayItem& item) {
        MediaPlayerWinCtrl::playFromList(MediaPlayerItem::playItemWithFilePath(item.filePath, item.subtitles), list);
    };
    m_converteredViewCtrl->setServices(std::move(convertedServices));

    NotificationCenter& center = NotificationCenter::defaultCenter();
    // The notification's object carries the new title. It can arrive before the page is built,
    // when the button is still null; awakeFromNib sets the title itself later.
    center.addObserver(this, kConvertAllFormatChangedNotification, [this](const Notification& note) {
        if (m_seleteFormatBtn) {
            m_seleteFormatBtn->setTitle(note.object.toString());
        }
    });
    center.addObserver(this, kNotificationPreferencesUpdate, [this](const Notification&) {
        if (m_view) {
            setSaveConvertPathPopUpButton();
        }
    });
    center.addObserver(this, kAppThemeDidChange, [this](const Notification&) {
        if (m_view) {
            theme();
        }
    });
}

ConvertViewCtrl::~ConvertViewCtrl()
{
    // Callers are cut off first: the notification centre, then the time scheduler, then the
    // converting list. None of them can then call into a page whose lists and widgets are already
    // going.
    NotificationCenter::defaultCenter().removeObserver(this);
    // The page registers with the scheduler in awakeFromNib, so it is a delegate only if the view
    // was built.
    if (m_view) {
        TimeSchedulerViewCtrl::share().removeDelegate(this);
    }
    if (m_convertingViewCtrl) {
        m_convertingViewCtrl->setDelegate(nullptr);
    }
    // The lists' views live in the body box: they go with their lists, before the page's view.
    if (m_bodyBox) {
        // Only the shown list's view has the body box as its parent; switchDispalyContent has
        // already taken the other one out.
        if (QWidget* content = bodyContent()) {
            content->setParent(nullptr);
        }
    }
    MediaPlayerWinCtrl::forgetList(m_converteredViewCtrl.get());
    m_convertingViewCtrl.reset();
    m_converteredViewCtrl.reset();
    delete m_view;
}

// An empty chooseFolder or revealFolder keeps the current one, so those two can always be called.
// createTurboWindow is taken over even when empty, and high speed then turns on without asking.
void ConvertViewCtrl::setServices(ConvertPageServices services)
{
    if (services.chooseFolder) {
        m_services.chooseFolder = std::move(services.chooseFolder);
    }
    if (services.revealFolder) {
        m_services.revealFolder = std::move(services.revealFolder);
    }
    m_services.createTurboWindow = std::move(services.createTurboWindow);
}

QWidget* ConvertViewCtrl::view()
{
    // buildView sets m_view before awakeFromNib runs. That order matters: awakeFromNib calls
    // switchDispalyContent, which calls view() again and would build a second page if m_view were
    // still null.
    if (!m_view) {
        buildView();
        awakeFromNib();
    }
    return m_view;
}

// ---- hand-overs

void ConvertViewCtrl::startShowView()
{
    // With nothing queued the page stays on whichever tab it shows.
    if (m_waitLoadFileArray.isEmpty()) {
        return;
    }
    showConvertingTab();
    // The queue is copied and emptied before loading, so paths added while the list loads stay
    // queued for the next call and are not wiped or loaded twice.
    const QStringList paths = m_waitLoadFileArray;
    m_waitLoadFileArray.clear();
    m_convertingViewCtrl->loaderDragFiles(paths);
}

void ConvertViewCtrl::addFilesFromOtherModel(const QStringList& paths)
{
    // Only queues the paths, in order and with duplicates kept; startShowView hands them to the
    // list.
    m_waitLoadFileArray += paths;
}

void ConvertViewCtrl::loadMediaFromMediaBrowers(const QList<std::shared_ptr<MediaAdderInfo>>& infos)
{
    showConvertingTab();
    m_convertingViewCtrl->loadMediaFromMediaAdderInfos(infos);
}

void ConvertViewCtrl::addMediaItemFormDevice(const QList<std::shared_ptr<IM_MediaItem>>& items)
{
    showConvertingTab();
    m_convertingViewCtrl->addMediaFiles(items);
}

bool ConvertViewCtrl::isHasTask() const
{
    return m_convertingViewCtrl->isHasTask();
}

void ConvertViewCtrl::dataCollectConvertCount()
{
    m_convertingViewCtrl->dataCollectConvertCount();
}

// ---- the converting list's delegate

void ConvertViewCtrl::convertingViewChangeConvertState(ConvertingViewCtrl* list, bool converting)
{
    // The list can report before the page was ever shown, so this call makes sure the buttons used
    // below exist.
    view();
    // clickCancelAll disables this button until the list reports a change of state, and this is
    // where it becomes usable again.
    m_cancelAllBtn->setEnabled(true);
    // Convert All and Cancel All share one frame (see layoutView), so exactly one of them is left
    // unhidden. Adding files, changing the format and dragging are off while a conversion runs.
    m_converterAllBtn->setHidden(converting);
    m_cancelAllBtn->setHidden(!converting);
    m_loadFileBtn->setEnabled(!converting);
    m_seleteFormatBtn->setEnabled(!converting);
    list->setCanDrog(!converting);
}

void ConvertViewCtrl::convertingViewChangeMergeEnabled(ConvertingViewCtrl*, bool enabled)
{
    view();
    m_isMergerBtn->setEnabled(enabled);
}

void ConvertViewCtrl::convertingViewConverterFinish(ConvertingViewCtrl*, const std::shared_ptr<IM_ConvertTask>& task)
{
    view();
    // Asking for the converted list's view loads its saved entries before the new one comes.
    if (bodyContent() != m_converteredViewCtrl->view()) {
        // Marks the tab while its list is out of sight; switchDispalyContent clears the mark when
        // the converted tab is opened.
        m_converteredBtn->setDrawRedOval(true);
    }
    m_converteredViewCtrl->addConvertedMediaTask(task);
}

void ConvertViewCtrl::convertingViewConvertSameAsSource(ConvertingViewCtrl*)
{
    view();
    // Nothing is written here: the menu and the folder button are set again from the stored
    // setting.
    updateDefaultSaveConvertPath();
}

// ---- the view

void ConvertViewCtrl::buildView()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("ConvertViewCtrl"));
    page->setMinimumSize(760, 420);
    // awakeFromNib lays the page out before any host has sized it, so it needs a real size to
    // start from.
    page->resize(1000, 650);
    m_view = page;

    m_converteringBtn = new MGHoverButton(page);
    m_converteredBtn = new MGHoverButton(page);
    for (MGHoverButton* tab : {m_converteringBtn, m_converteredBtn}) {
        tab->resize(120, 28);
        connect(tab, &QAbstractButton::clicked, this, [this, tab] { switchDispalyContent(tab); });
    }
    m_headerLineBox = new BackgroundView(page);

    m_converterActionBox = new BackgroundView(page);
    // Both action boxes get the same frame inside m_converterActionBox; the tab decides which one
    // is seen.
    m_converteringActionBox = new BackgroundView(m_converterActionBox);
    m_convertededActionBox = new BackgroundView(m_converterActionBox);

    m_loadFileBtn = new MGPopupButton(m_converteringActionBox);
    m_loadFileBtn->resize(130, 30);
    // The arrow strip sends its action only to a button that has a target.
    m_loadFileBtn->setTarget(this);
    m_loadFileBtn->setPopTarget(this);
    // The button has two actions: its arrow strip opens the menu of sources, the rest of it goes
    // straight to choosing files.
    m_loadFileBtn->setPopupAction([this](MGPopupButton*) { clickLoadFileButton(); });
    m_loadFileBtn->setAction([this](MGPopupButton*) { loaderFiles(); });
    m_seleteFormatLable = makeLabel(m_converteringActionBox, tr("Convert all tasks to:"));
    m_seleteFormatBtn = new MGPullDownButton(m_converteringActionBox);
    m_seleteFormatBtn->resize(180, 28);
    connect(m_seleteFormatBtn, &QAbstractButton::clicked, this, [this] { seleteConverterFormat(); });

    m_stateInfoLable = makeLabel(m_convertededActionBox, QString());
    m_searchField = new SearchField(m_convertededActionBox);
    m_searchField->resize(220, 26);

    m_lineBox = new BackgroundView(page);
    m_bodyBox = new BackgroundView(page);
    m_line2Box = new BackgroundView(page);

    m_buttomBox = new BackgroundView(page);
    m_btnTimeSchedule = new MGHoverButton(m_buttomBox);
    m_btnTimeSchedule->resize(24, 24);
    connect(m_btnTimeSchedule, &QAbstractButton::clicked, this, [this] { clickTimerScheduler(); });
    m_outputTextField = makeLabel(m_buttomBox, QString());
    m_saveConvertPathBtn = new MGPullDownButton(m_buttomBox);
    m_saveConvertPathBtn->resize(220, 26);
    m_openOutputBtn = new MGHoverButton(m_buttomBox);
    m_openOutputBtn->resize(24, 24);
    m_openOutputBtn->setToolTip(tr("Open Folder"));
    connect(m_openOutputBtn, &QAbstractButton::clicked, this, [this] { clickOutput(); });
    m_mergerLable = makeLabel(m_buttomBox, QString());
    m_isMergerBtn = new MGHoverButton(m_buttomBox);
    // Qt flips a checkable button before it emits clicked, so clickMergerAll already reads the new
    // state from isChecked().
    m_isMergerBtn->setCheckable(true);
    m_isMergerBtn->resize(36, 20);
    connect(m_isMergerBtn, &QAbstractButton::clicked, this, [this] { clickMergerAll(); });
    m_highSpeedLable = makeLabel(m_buttomBox, QString());
    m_btnLightning = new MGHoverButton(m_buttomBox);
    m_btnLightning->resize(20, 20);
    // Not checkable, unlike the merge switch: its look comes from the stored setting through
    // setSpeedUPButton, so when the user declines in the explanation window there is no button
    // state to put back.
    m_btnOpenHighSpeedMode = new MGHoverButton(m_buttomBox);
    m_btnOpenHighSpeedMode->resize(36, 20);
    connect(m_btnOpenHighSpeedMode, &QAbstractButton::clicked, this, [this] { clickHighSpeedMode(); });
    m_converterAllBtn = new MGHoverButton(m_buttomBox);
    m_converterAllBtn->resize(120, 34);
    connect(m_converterAllBtn, &QAbstractButton::clicked, this, [this] { clickConverterAll(); });
    m_cancelAllBtn = new MGHoverButton(m_buttomBox);
    m_cancelAllBtn->resize(120, 34);
    m_cancelAllBtn->hide();
    connect(m_cancelAllBtn, &QAbstractButton::clicked, this, [this] { clickCancelAll(); });

    m_convertedBox = new BackgroundView(page);
    m_btnCtdTimeSchedule = new MGHoverButton(m_convertedBox);
    m_btnCtdTimeSchedule->resize(24, 24);
    connect(m_btnCtdTimeSchedule, &QAbstractButton::clicked, this, [this] { clickTimerScheduler(); });

    // Installed last, because a resize leads to layoutView, which moves nearly all of the widgets
    // made above and does not check them for null.
    page->installEventFilter(this);
}

void ConvertViewCtrl::awakeFromNib()
{
    m_headerLineBox->hide();
    m_loadFileBtn->show();
    m_loadFileBtn->setText(tr("Add Files"));
    ViewAdaptFrame::frameToFitWithAlign(m_loadFileBtn, ViewAdaptFrame::AlignLeftEdge, 16);
    // If the format catalogue has not been made yet, the title waits for defaultFormatKnown, so
    // building the page does not have to ask for the default format now.
    if (EncFormatMgr::sharedManagerIfMade()) {
        m_seleteFormatBtn->setTitle(m_convertingViewCtrl->getDefaultFormatExt());
    } else {
        connect(m_convertingViewCtrl.get(), &ConvertingViewCtrl::defaultFormatKnown, this,
                [this] { m_seleteFormatBtn->setTitle(m_convertingViewCtrl->getDefaultFormatExt()); });
    }
    m_isMergerBtn->setChecked(UserDefaults::standard().boolForKey(KUDKeyMegerConvertOneMode));
    m_converteringBtn->setText(tr("Converting"));
    m_converteredBtn->setText(tr("Converted"));
    m_seleteFormatLable->setText(tr("Convert all tasks to:"));
    m_highSpeedLable->setText(tr("High Speed Conversion:"));
    m_btnLightning->setToolTip(tr("High Speed Conversion"));
    m_mergerLable->setText(tr("Merge All Videos:"));
    // setChecked above does not emit clicked, so clickMergerAll does not run and the list has to
    // be told the stored setting here.
    m_convertingViewCtrl->setMergerAll(m_isMergerBtn->isChecked());
    m_converterAllBtn->setText(tr("Convert All"));
    m_cancelAllBtn->setText(tr("Cancel All"));
    TimeSchedulerViewCtrl::share().addDelegate(this);
    m_outputTextField->setText(tr("Output:"));
    setSaveConvertPathPopUpButton();
    m_converteredViewCtrl->setStateInfoLable(m_stateInfoLable);
    m_converteredViewCtrl->setSearchFeild(m_searchField);
    // The layout comes before the tab switch, which copies the frames of the body box and the
    // bottom bar. theme() comes last, when the texts, the menu and the first list are in place.
    layoutView();
    switchDispalyContent(m_converteringBtn);
    theme();
}

// Frames of the page, top to bottom: the tab pair joined at the middle, the action bar, the list,
// the bottom bar. Labels and buttons are fitted to their texts first.
void ConvertViewCtrl::layoutView()
{
    QWidget* page = m_view;
    const int width = page->width();
    const int height = page->height();

    // The tabs meet at the middle of the page and are at least 110 wide. A hint of 90 gives
    // max(110, 98) = 110, a hint of 130 gives 138. On a page 1000 wide with two tabs of 110, the
    // first covers x 390 to 499 and the second starts at 500.
    for (MGHoverButton* tab : {m_converteringBtn, m_converteredBtn}) {
        tab->resize(std::max(110, tab->sizeHint().width() + 8), 28);
    }
    m_converteringBtn->move(width / 2 - m_converteringBtn->width(), (kTabBarHeight - 28) / 2);
    m_converteredBtn->move(width / 2, (kTabBarHeight - 28) / 2);
    m_headerLineBox->setGeometry(0, kTabBarHeight - 1, width, 1);

    m_converterActionBox->setGeometry(0, kTabBarHeight, width, kActionBarHeight);
    // One pixel is left free on each side so that the outline of m_converterActionBox is not
    // covered. Positions inside the two boxes are relative to this smaller frame: at a page width
    // of 1000 it is 998 wide, and the format button of 180 lands at 998 - 16 - 180 = 802.
    const QRect action(1, 1, width - 2, kActionBarHeight - 2);
    m_converteringActionBox->setGeometry(action);
    m_convertededActionBox->setGeometry(action);
    m_loadFileBtn->move(kMargin, (action.height() - m_loadFileBtn->height()) / 2);
    m_seleteFormatBtn->move(action.width() - kMargin - m_seleteFormatBtn->width(),
                            (action.height() - m_seleteFormatBtn->height()) / 2);
    m_seleteFormatLable->adjustSize();
    m_seleteFormatLable->setGeometry(m_seleteFormatBtn->x() - 8 - m_seleteFormatLable->width(), 0,
                                     m_seleteFormatLable->width(), action.height());
    m_stateInfoLable->setGeometry(kMargin, 0, std::max(0, action.width() / 2 - kMargin), action.height());
    m_searchField->move(action.width() - kMargin - m_searchField->width(),
                        (action.height() - m_searchField->height()) / 2);

    const int bodyTop = kTabBarHeight + kActionBarHeight;
    const int bottomTop = height - kBottomBarHeight;
    m_lineBox->setGeometry(0, bodyTop, width, 1);
    // The 2 leaves one row for the line above the list and one for the line below. At a height of
    // 650 the body starts at 93 and is 594 - 92 - 2 = 500 high, with the lower line at 593. The
    // max keeps a very low page from giving a negative height.
    m_bodyBox->setGeometry(0, bodyTop + 1, width, std::max(0, bottomTop - bodyTop - 2));
    m_line2Box->setGeometry(0, bottomTop - 1, width, 1);
    // Null during the first layout, before awakeFromNib has put a list into the body.
    if (QWidget* content = bodyContent()) {
        content->setGeometry(m_bodyBox->rect());
    }

    m_buttomBox->setGeometry(0, bottomTop, width, kBottomBarHeight);
    const int middle = kBottomBarHeight / 2;
    m_outputTextField->adjustSize();
    m_outputTextField->move(kMargin, middle - m_outputTextField->height() / 2);
    ViewAdaptFrame::frameToFitWithAlign(m_outputTextField, ViewAdaptFrame::AlignLeftEdge, 4, false);
    // QRect::right() is the last column inside the rectangle, so 1 is added before the gap of 4. A
    // label at x 16 with width 50 has right() 65, and the button goes to 70.
    m_saveConvertPathBtn->move(m_outputTextField->geometry().right() + 1 + 4,
                               middle - m_saveConvertPathBtn->height() / 2);
    m_openOutputBtn->move(m_saveConvertPathBtn->geometry().right() + 1 + 4, middle - m_openOutputBtn->height() / 2);

    // From here x walks from the right edge to the left, each step taking off a gap and the width
    // of the next control. At a page width of 1000, Convert All lands at 1000 - 16 - 120 = 864,
    // the schedule button at 864 - 12 - 24 = 828 and the merge switch at 828 - 24 - 36 = 768. A
    // control added in between shifts those to its left.
    int x = width - kMargin - m_converterAllBtn->width();
    m_converterAllBtn->move(x, middle - m_converterAllBtn->height() / 2);
    m_cancelAllBtn->setGeometry(m_converterAllBtn->geometry());
    x -= 12 + m_btnTimeSchedule->width();
    m_btnTimeSchedule->move(x, middle - m_btnTimeSchedule->height() / 2);
    x -= 24 + m_isMergerBtn->width();
    m_isMergerBtn->move(x, middle - m_isMergerBtn->height() / 2);
    m_mergerLable->adjustSize();
    x -= 6 + m_mergerLable->width();
    m_mergerLable->move(x, middle - m_mergerLable->height() / 2);
    x -= 24 + m_btnOpenHighSpeedMode->width();
    m_btnOpenHighSpeedMode->move(x, middle - m_btnOpenHighSpeedMode->height() / 2);
    m_highSpeedLable->adjustSize();
    x -= 6 + m_highSpeedLable->width();
    m_highSpeedLable->move(x, middle - m_highSpeedLable->height() / 2);
    x -= 2 + m_btnLightning->width();
    m_btnLightning->move(x, middle - m_btnLightning->height() / 2);

    // The converted tab's bar covers the bottom bar exactly, so showing or hiding it is enough to
    // swap the two.
    m_convertedBox->setGeometry(m_buttomBox->geometry());
    m_btnCtdTimeSchedule->move(width - kMargin - m_btnCtdTimeSchedule->width(),
                               middle - m_btnCtdTimeSchedule->height() / 2);
}

bool ConvertViewCtrl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == QEvent::Resize) {
        layoutView();
    }
    // The event is passed on, not consumed, so the page still handles its own resize.
    return QObject::eventFilter(watched, event);
}

QWidget* ConvertViewCtrl::bodyContent() const
{
    if (!m_bodyBox) {
        return nullptr;
    }
    for (QObject* child : m_bodyBox->children()) {
        // isHidden, not isVisible: a list placed in a page whose window is not shown yet is not
        // visible but does count as the content. Any other unhidden widget put directly into
        // m_bodyBox could be taken for the current list.
        if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->isHidden()) {
            return widget;
        }
    }
    return nullptr;
}

QRect ConvertViewCtrl::windowFrame() const
{
    QWidget* window = m_view ? m_view->window() : nullptr;
    // Empty when the page is in no visible window; message boxes and the explanation window
    // receive it as it is.
    return window && window->isVisible() ? window->frameGeometry() : QRect();
}

// ---- tabs

bool ConvertViewCtrl::isShowingConverting() const
{
    return m_view && bodyContent() == m_convertingViewCtrl->view();
}

bool ConvertViewCtrl::isShowingConverted() const
{
    // The body shows one of the two lists; asking the converted list for its view would build it.
    return m_view && bodyContent() && bodyContent() != m_convertingViewCtrl->view();
}

void ConvertViewCtrl::showConvertingTab()
{
    view();
    if (!isShowingConverting()) {
        switchDispalyContent(m_converteringBtn);
    }
}

void ConvertViewCtrl::switchDispalyContent(MGHoverButton* tab)
{
    // Any tab other than m_converteringBtn selects the converted list.
    view();
    const bool converting = tab == m_converteringBtn;
    setConverterChangedImage(converting);
    QWidget* shown = converting ? m_convertingViewCtrl->view() : m_converteredViewCtrl->view();
    if (bodyContent() != shown) {
        if (QWidget* old = bodyContent()) {
            // The old view is taken out but not deleted, as it belongs to its list controller. It
            // has to leave before the new one enters, since bodyContent() returns the first
            // unhidden child it finds.
            old->hide();
            old->setParent(nullptr);
        }
        shown->setParent(m_bodyBox);
        shown->setGeometry(m_bodyBox->rect());
        // setParent hides a widget, so the view needs an explicit show each time it is put in.
        shown->show();
        if (!converting) {
            // Runs only when the list really comes into view, not when its tab is clicked again.
            m_converteredViewCtrl->startShowConvertedView();
        }
    }
    if (converting) {
        m_convertedBox->hide();
        m_convertededActionBox->hide();
        m_converteringActionBox->show();
    } else {
        m_converteredBtn->setDrawRedOval(false);
        // The converting tab's bars are not hidden here. The converted ones take over their frames
        // and are raised above them, so hiding these again is what brings the others back.
        m_convertedBox->setGeometry(m_buttomBox->geometry());
        m_convertedBox->show();
        m_convertedBox->raise();
        m_convertededActionBox->setGeometry(m_converteringActionBox->geometry());
        m_convertededActionBox->show();
        m_convertededActionBox->raise();
    }
    m_converteringBtn->update();
    m_converteredBtn->update();
}

void ConvertViewCtrl::setConverterChangedImage(bool convertingShown)
{
    // The slices go in pairs: 120 and 129 while the converting list is shown, 118 and 128 while
    // the converted one is. Every state of a button gets the same slice, so hovering and pressing
    // do not change a tab.
    const QString convertingSlice = convertingShown ? QStringLiteral("window-120_") : QStringLiteral("window-118_");
    const QString convertedSlice = convertingShown ? QStringLiteral("window-129_") : QStringLiteral("window-128_");
    for (auto [button, slice] :
         {std::pair{m_converteringBtn, convertingSlice}, std::pair{m_converteredBtn, convertedSlice}}) {
        button->setDrawMode(1);
        button->setImageName(QStringLiteral("window"));
        button->setNormalSliceName(slice);
        button->setHoverSliceName(slice);
        button->setDownSliceName(slice);
        button->setDisableSliceName(slice);
        button->setTextColor(ThemeColor::color_CACACA());
    }
}

// ---- Add Files

void ConvertViewCtrl::clickLoadFileButton()
{
    // Made at the first click and then reused. The items capture `this`, which holds because the
    // page owns the menu.
    if (!m_loadFileMenu) {
        m_loadFileMenu = std::make_unique<CMMenu>();
        auto add = [this](const QString& title, void (ConvertViewCtrl::*action)()) {
            auto item = CMMenuItem::menuItemWithTitle(title, [this, action](CMMenuItem*) { (this->*action)(); });
            m_loadFileMenu->addItem(item);
        };
        add(tr("Add Files"), &ConvertViewCtrl::loaderFiles);
        add(tr("Add Folder"), &ConvertViewCtrl::loaderFolder);
        m_loadFileMenu->addItem(CMMenuItem::separatorItem());
        add(tr("Add from Device"), &ConvertViewCtrl::loaderMobileDevice);
        add(tr("Add from Camcorder"), &ConvertViewCtrl::loaderCameDevice);
    }
    // The button's geometry is in its parent's coordinates, so the parent has to be the reference
    // widget for the pop-up point.
    QWidget* parent = m_loadFileBtn->parentWidget();
    m_loadFileMenu->popUpContextMenuAtLocation(QPointF(m_loadFileBtn->geometry().bottomLeft()), parent);
    m_loadFileBtn->update();
}

void ConvertViewCtrl::loaderFiles()
{
    showConvertingTab();
    m_convertingViewCtrl->setStrLoadType(QStringLiteral("Mac"));
    m_convertingViewCtrl->loaderFiles();
}

void ConvertViewCtrl::loaderFolder()
{
    loaderFiles();
}

void ConvertViewCtrl::loaderMobileDevice()
{
    // The load type is set before the notification goes out, so it is already in place for an
    // observer that adds items at once. The tab stays as it is here; addMediaItemFormDevice
    // switches to the converting list when items are handed over.
    m_convertingViewCtrl->setStrLoadType(QStringLiteral("Device"));
    NotificationCenter::defaultCenter().postNotification(kAddFromMobileNotification);
}

void ConvertViewCtrl::loaderCameDevice()
{
    m_convertingViewCtrl->setStrLoadType(QStringLiteral("Cam"));
    NotificationCenter::defaultCenter().postNotification(kAddFromCamcorderNotification);
}

// ---- run controls

void ConvertViewCtrl::seleteConverterFormat()
{
    // The button's title is not set here; it follows kConvertAllFormatChangedNotification.
    m_convertingViewCtrl->changeAllItemFormat();
}

void ConvertViewCtrl::clickConverterAll()
{
    m_convertingViewCtrl->startConverterAll();
}

void ConvertViewCtrl::clickCancelAll()
{
    const int answer = MGMessageBox::questionTitleDefaultButton(
        tr("All tasks will be lost if you cancel the process right now, are you sure you want to cancel?"), QString(),
        tr("Cancel"), tr("No"), QImage(), windowFrame());
    // Only 1 goes on with cancelling; with any other answer the conversion keeps running.
    if (answer != 1) {
        return;
    }
    // Blocks a second click while the tasks stop. It has to come before cancelConverterAll: if the
    // list reports its new state during that call, the button is enabled again, and disabling it
    // afterwards would leave it stuck.
    m_cancelAllBtn->setEnabled(false);
    m_convertingViewCtrl->cancelConverterAll();
}

void ConvertViewCtrl::clickMergerAll()
{
    const bool merge = m_isMergerBtn->isChecked();
    UserDefaults::standard().setBool(merge, KUDKeyMegerConvertOneMode);
    styleMergeSwitch();
    m_convertingViewCtrl->setMergerAll(merge);
}

void ConvertViewCtrl::styleMergeSwitch()
{
    const QString slice =
        m_isMergerBtn->isChecked() ? QStringLiteral("Slice-picture-342_") : QStringLiteral("Slice-picture-340_");
    styleSlices(m_isMergerBtn, QStringLiteral("MainSlice"), slice, slice, slice, slice);
}

void ConvertViewCtrl::clickHighSpeedMode()
{
    UserDefaults& defaults = UserDefaults::standard();
    const bool wasOn = defaults.boolForKey(KUDKeySpeedUpConvert);
    // Only turning the mode on asks first. A result of 0 from the window leaves the setting off;
    // any other result, or no window at all, turns it on. Turning it off happens at once.
    if (!wasOn && m_services.createTurboWindow) {
        std::unique_ptr<ITurboAminWindowCtrl> window = m_services.createTurboWindow();
        if (window) {
            window->setAminType(1);
            if (window->showTurboWindow(windowFrame()) == 0) {
                return;
            }
        }
    }
    defaults.setBool(!wasOn, KUDKeySpeedUpConvert);
    defaults.synchronize();
    setSpeedUPButton();
}

void ConvertViewCtrl::setSpeedUPButton()
{
    const bool on = UserDefaults::standard().boolForKey(KUDKeySpeedUpConvert);
    if (on) {
        const QString slice = QStringLiteral("Slice-picture-342_");
        styleSlices(m_btnOpenHighSpeedMode, QStringLiteral("MainSlice"), slice, slice, slice, slice);
    } else {
        // The off state has a pressed look of its own, while the on state above uses one slice
        // throughout. The lightning icon below follows the same setting.
        styleSlices(m_btnOpenHighSpeedMode, QStringLiteral("MainSlice"), QStringLiteral("Slice-picture-340_"),
                    QStringLiteral("Slice-picture-340_"), QStringLiteral("Slice-picture-343_"),
                    QStringLiteral("Slice-picture-340_"));
    }
    const QString icon = on ? QStringLiteral("Slice-picture-197_") : QStringLiteral("Slice-picture-193_");
    styleSlices(m_btnLightning, QStringLiteral("MainSlice"), icon, icon, icon, icon);
}

void ConvertViewCtrl::clickTimerScheduler()
{
    QWidget* window = m_view->window();
    const QRect button = m_btnTimeSchedule->geometry();
    // The point just under the middle of the button, turned into window coordinates. A button of
    // 24 by 24 at (828, 16) has bottom() 39, which gives (840, 40) in the bar before mapping.
    const QPoint lowerMiddle = m_buttomBox->mapTo(window, QPoint(button.x() + button.width() / 2, button.bottom() + 1));
    TimeSchedulerViewCtrl::share().showTimeScheduler(lowerMiddle);
}

void ConvertViewCtrl::timeSchedulerValueDidChange(TimeSchedulerViewCtrl*)
{
    // The argument is not used, so theme() can pass null. Both schedule buttons are set, which
    // keeps them alike whichever tab is open.
    TimeSchedulerViewCtrl& scheduler = TimeSchedulerViewCtrl::share();
    scheduler.setupTimeSchedulerUI(m_btnTimeSchedule);
    scheduler.setupTimeSchedulerUI(m_btnCtdTimeSchedule);
}

// ---- output folder

QString ConvertViewCtrl::outputFolder()
{
    // With no stored folder the default converted folder is used, so the menu title, the chooser's
    // start and clickOutput agree on one place.
    const QString stored = CommonFunUI::dirForPreferencesKey(kConvertedPathKey);
    return stored.isEmpty() ? MediaItemExtended::defaultConvertedFolder() : stored;
}

std::shared_ptr<CMMenuItem> ConvertViewCtrl::pathMenuItem(const QString& title, int64_t tag,
                                                          void (ConvertViewCtrl::*action)())
{
    auto item = CMMenuItem::menuItemWithTitle(title, [this, action](CMMenuItem*) { (this->*action)(); });
    item->setTag(tag);
    return item;
}

void ConvertViewCtrl::setSaveConvertPathPopUpButton()
{
    auto menu = std::make_shared<CMMenu>();
    menu->addItem(
        pathMenuItem(tr("Same As Source Folder"), kTagSameAsSource, &ConvertViewCtrl::sameAsSourceFolderSelect));
    menu->addItem(CMMenuItem::separatorItem());
    menu->addItem(
        pathMenuItem(QFileInfo(outputFolder()).fileName(), kTagOutputFolder, &ConvertViewCtrl::saveConvertPathSelect));
    menu->addItem(CMMenuItem::separatorItem());
    menu->addItem(pathMenuItem(tr("Other..."), kTagOther, &ConvertViewCtrl::otherConvertPathSelect));
    // The new menu has to be on the button before the update, which looks up its items there and
    // restores the check marks that the old menu had.
    m_saveConvertPathBtn->setCmmenu(menu);
    updateDefaultSaveConvertPath();
}

void ConvertViewCtrl::updateDefaultSaveConvertPath()
{
    const auto menu = m_saveConvertPathBtn->cmmenu();
    if (!menu) {
        return;
    }
    // Both tags must be present in whatever menu the button holds, because the items are used
    // without a null check.
    const auto folderItem = menu->itemWithTag(kTagOutputFolder);
    const auto sameItem = menu->itemWithTag(kTagSameAsSource);
    folderItem->setTitle(QFileInfo(outputFolder()).fileName());
    const bool same = UserDefaults::standard().boolForKey(kConvertSameAsSourceKey);
    // With "same as source" there is no single output folder to open, so the button for it goes
    // away.
    m_openOutputBtn->setHidden(same);
    folderItem->setState(same ? 0 : 1);
    sameItem->setState(same ? 1 : 0);
    m_saveConvertPathBtn->setSelectedItem(same ? sameItem : folderItem);
    m_saveConvertPathBtn->update();
}

void ConvertViewCtrl::sameAsSourceFolderSelect()
{
    // Only the flag changes. The stored folder stays, so saveConvertPathSelect can return to it by
    // clearing the flag.
    UserDefaults::standard().setBool(true, kConvertSameAsSourceKey);
    UserDefaults::standard().synchronize();
    updateDefaultSaveConvertPath();
}

void ConvertViewCtrl::saveConvertPathSelect()
{
    UserDefaults::standard().setBool(false, kConvertSameAsSourceKey);
    UserDefaults::standard().synchronize();
    updateDefaultSaveConvertPath();
}

void ConvertViewCtrl::otherConvertPathSelect()
{
    // The chooser answers later, and the page may be gone by then; the guarded pointer turns the
    // answer into nothing in that case.
    QPointer<ConvertViewCtrl> self(this);
    // Opened in the output folder (home until that exists), not the process's working folder.
    const QString current = outputFolder();
    const QString start = QDir(current).exists() ? current : QDir::homePath();
    m_services.chooseFolder(m_view ? m_view->window() : nullptr, start, [self](const QStringList& folders) {
        if (!self) {
            return;
        }
        // A cancelled chooser gives an empty list and skips to the update at the end.
        if (folders.size() == 1) {
            const QString folder = folders.first();
            if (isWritableFolder(folder)) {
                // Choosing a folder also ends "same as source", otherwise the new folder would be
                // stored but not selected.
                UserDefaults::standard().setBool(false, kConvertSameAsSourceKey);
                CommonFunUI::setDir(folder, kConvertedPathKey);
                self->setSaveConvertPathPopUpButton();
                return;
            }
            MGMessageBox::warning(tr("No write privilege for the target directory, please specify a new directory."),
                                  QString(), QString(), tr("OK"), QImage(), self->windowFrame());
        }
        // After a cancel or a refused folder this selects the stored choice again in place of
        // "Other...".
        self->updateDefaultSaveConvertPath();
    });
}

void ConvertViewCtrl::clickOutput()
{
    // Keeps to the rule of updateDefaultSaveConvertPath even if the call comes while the button
    // should be hidden.
    if (UserDefaults::standard().boolForKey(kConvertSameAsSourceKey)) {
        return;
    }
    m_services.revealFolder(outputFolder());
}

// ---- theme

void ConvertViewCtrl::theme()
{
    // Runs once when the page is built and again after every theme change, so it only sets looks
    // and can be repeated freely.
    m_converterActionBox->setBackgroundColor(ThemeColor::darkerBoxContentColor());
    m_converterActionBox->setBoundsLineColor(ThemeColor::mediaInfoboxLineColor(), true);
    for (BackgroundView* box : {m_bodyBox, m_converteringActionBox, m_convertededActionBox}) {
        box->setBackgroundColor(ThemeColor::darkerBoxContentColor());
    }
    for (BackgroundView* box : {m_buttomBox, m_convertedBox}) {
        box->setBackgroundColor(ThemeColor::darkerBoxContentColor());
        box->setBoundsLineColor(ThemeColor::splitterLineColor(), true);
    }
    for (BackgroundView* box : {m_lineBox, m_line2Box}) {
        box->setBackgroundColor(ThemeColor::mediaInfoboxLineColor());
        box->setBoundsLineColor(ThemeColor::mediaInfoboxLineColor(), true);
    }
    for (QLabel* label : {m_stateInfoLable, m_seleteFormatLable, m_highSpeedLable, m_mergerLable, m_outputTextField}) {
        setLabelColor(label, ThemeColor::commonTextColor());
    }
    m_seleteFormatBtn->changeTextColor(ThemeColor::commonTextColor());
    m_loadFileBtn->changeShowArrow(true);
    m_loadFileBtn->changeTextColor(ThemeColor::commonTextColor());
    m_converterAllBtn->setButtonDisplayType(MGHoverButtonDisplayTypePage);
    m_cancelAllBtn->setButtonDisplayType(MGHoverButtonDisplayTypePage);

    m_saveConvertPathBtn->setMainBarLook();
    m_saveConvertPathBtn->cell()->setDisabledTitleColor(ThemeColor::hBStrokeNormalTextColor());
    m_saveConvertPathBtn->changeTextColor(ThemeColor::commonTextColor());
    m_saveConvertPathBtn->update();

    styleSlices(m_openOutputBtn, QStringLiteral("MainSlice"), QStringLiteral("Slice-picture-467_"),
                QStringLiteral("Slice-picture-469_"), QStringLiteral("Slice-picture-471_"),
                QStringLiteral("Slice-picture-467_"));
    // These calls also give the switches and the schedule buttons their first look, as buildView
    // sets no slices for them.
    setSpeedUPButton();
    styleMergeSwitch();
    timeSchedulerValueDidChange(nullptr);
    // The search goes down through the whole page, so the list now in the body is repainted too;
    // the other list's view is not a child of the page at that moment.
    for (QWidget* widget : m_view->findChildren<QWidget*>()) {
        widget->update();
    }
}
