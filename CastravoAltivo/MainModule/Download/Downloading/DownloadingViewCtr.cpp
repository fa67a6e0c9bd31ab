/*
 * Runs the list of downloads in progress: it owns the engine's dispatcher, keeps a node for each
 * task and feeds the table its rows. Tasks enter through the delegate calls near the end and leave
 * when the engine reports them removed or finished. m_downloadTaskNodeArray holds the tasks in
 * order; m_displayNodeArray holds the rows on show, which refreshDownloadingItem rebuilds from the
 * tasks and the playlist groups. The table's row indexes refer to the second list, so a change to
 * the first needs a refresh. Menu commands act through the rows' buttons or the dispatcher.
 */
#include "MainModule/Download/Downloading/DownloadingViewCtr.h"

#include "BasicModule/DataCollection/GA/GaCollectManager.h"
#include "BasicModule/Preferences/DefaultValueConfiger.h"
#include "BasicModule/Preferences/PreferencesConstants.h"
#include "Basterra/IM_Logger.h"
#include "DataModule/Download/Controller/DLoadingItemViewCtr.h"
#include "DataModule/Download/Controller/DownloadingActionViewCtrl.h"
#include "DataModule/Download/Controller/DownloadingRowConstants.h"
#include "DataModule/Download/Model/DataBaseManager.h"
#include "DataModule/Download/Model/DownloadNode.h"
#include "DataModule/Download/Model/StringHumanReadable.h"
#include "DataModule/Download/View/DownloadTableView.h"
#include "DataModule/Download/View/DownloadViewConstants.h"
#include "DataModule/Download/View/IntroduceViewCtrl.h"
#include "DataModule/Download/View/MTDockIconContentView.h"
#include "Drayfen/Drayfen.h"
#include "Drayfen/DrayfenConstants.h"
#include "Drayfen/QVMediaDownloadTask.h"
#include "Drayfen/QVMediaDownloadTaskDispatcher.h"
#include "Foundation/CocoaAdditions/WindowCommon.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/Common/CommonFunUI.h"
#include "Foundation/Common/GolobFun.h"
#include "Foundation/Common/SecretRedaction.h"
#include "Foundation/GlobalDefine/GlobalFunction.h"
#include "Foundation/ThemeKit/Theme.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/ThemeKit/ThemeKitConstants.h"
#include "Foundation/ThemeKit/ThemeManager.h"
#include "Foundation/UIManager/UIManager.h"
#include "Kelvarra/QVHPHelper.h"
#include "MainModule/Download/Downloading/DownloadingConstants.h"
#include "MainModule/Download/Downloading/DownloadingViewCtrDelegate.h"
#include "MainModule/Download/Downloading/MediaOptionsWndCtrl.h"
#include "MainModule/Download/Downloading/QuitCheckDialogboxController.h"
#include "MainModule/ToolBox/CMMenu+AddItem.h"
#include "Platform/MainQueue.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <algorithm>

using namespace DrayfenConstants;

namespace {

QString localized(const char* text)
{
    return QCoreApplication::translate("Localizable", text);
}

constexpr int kBottomBarHeight = 44;

DownloadingViewCtr::DispatcherFactory& dispatcherFactory()
{
    static DownloadingViewCtr::DispatcherFactory factory;
    return factory;
}

DownloadingViewCtr::OptionsDialogRunner& optionsDialogRunner()
{
    static DownloadingViewCtr::OptionsDialogRunner runner;
    return runner;
}

// Runs the modal dialog and copies its choices out while the dialog still exists. The analysed
// task is handed on through the out parameter with code 1 only; with any other code that parameter
// is left untouched and the task is taken out of the dispatcher again.
DownloadingDialogAnswer runOptionsDialog(QVMediaDownloadTaskDispatcher& dispatcher, const QString& url,
                                         const QString& browser, DownloadingViewCtr::TaskPtr* analysedTask)
{
    MediaOptionsWndCtrl dialog(&dispatcher);
    DownloadingDialogAnswer answer;
    answer.code = int(dialog.showModalWithURL(url, browser));
    if (answer.code == 1) {
        answer.resolution = dialog.getVideoResolution();
        answer.format = dialog.getVideoFormat();
        answer.subtitleCode = dialog.getSubtitleCode();
        answer.autoDownload = dialog.isAutoDownload();
        answer.hasAnalysedTask = bool(dialog.curTask());
        *analysedTask = dialog.curTask();
    } else if (dialog.curTask()) {
        // A closed or failed dialog leaves no analysis running for nobody.
        dispatcher.removeTasks(QList<DownloadingViewCtr::TaskPtr>{dialog.curTask()});
    }
    return answer;
}

bool isStatusIn(int32_t status, std::initializer_list<int32_t> statuses)
{
    return std::find(statuses.begin(), statuses.end(), status) != statuses.end();
}

// Asks isHidden rather than isVisible: a window not yet shown makes its buttons invisible without
// hiding them, and those must still count. A missing button is not offered.
bool buttonOffered(const MGHoverButton* button)
{
    return button && !button->isHidden() && button->isEnabled();
}

// Reads the ASCII digits at the start of a text and stops at the first other character: "720P"
// gives 7, 72, then 720, and a text with no leading digit gives 0. It also stops once the value is
// over 100000000, so the largest result is 1000000009 and the multiplication cannot overflow 32
// bits.
int32_t leadingNumber(const QString& text)
{
    int32_t value = 0;
    for (const QChar c : text) {
        if (!c.isDigit() || c.unicode() > 0x7F || value > 100000000) {
            break;
        }
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

bool isWebLink(const QString& link)
{
    const QString scheme = QUrl(link).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

// To take effect on a controller this must run before the controller is constructed, as the
// constructor already asks for the dispatcher and a dispatcher once made is kept.
void DownloadingViewCtr::setDispatcherFactory(DispatcherFactory factory)
{
    dispatcherFactory() = std::move(factory);
}

void DownloadingViewCtr::setOptionsDialogRunner(OptionsDialogRunner runner)
{
    optionsDialogRunner() = std::move(runner);
}

DownloadingViewCtr::DownloadingViewCtr(QObject* parent) : QObject(parent)
{
    buildView();
    // The database's folder is made before the load. Tasks reported through
    // mediaDownloadTaskDidLoad only become nodes; the updateUi at the end of the constructor then
    // shows them together.
    QDir().mkpath(QFileInfo(DataBaseManager::databasePath()).absolutePath());
    if (QVMediaDownloadTaskDispatcher* dispatcher = mediaDownloadDispatcher()) {
        dispatcher->loadMediaDownloadTasksCompatibleDatabase(DataBaseManager::databasePath());
    }
    // The launcher tile's content view exists from here on; nothing sets a count on it.
    MTDockIconContentView::shareDockIconContentView();

    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(this, kDeleteNotification, [this](const Notification& notification) {
        // Only this list's own table deletes here; the other lists' keys are theirs.
        if (notification.object == NotificationCenter::objectRef(m_tableView)) {
            clickDeleteMenuItem();
        }
    });
    center.addObserver(this, kNotificationPreferencesUpdate, [this](const Notification&) { preferencesDidUpdate(); });
    center.addObserver(this, kAppThemeDidChange, [this](const Notification&) {
        if (m_mediaDownloadDispatcher) {
            m_mediaDownloadDispatcher->preferencesDidUpdate(
                {{kPrefPlaylistWinStyle, enginePreferences().value(kPrefPlaylistWinStyle)}});
        }
        if (m_introduceViewCtrl) {
            m_introduceViewCtrl->theme();
        }
    });
    center.addObserver(this, kRefreshDownlodingDisplayData, [this](const Notification&) { refreshDownloadingItem(); });
    updateUi();
}

DownloadingViewCtr::~DownloadingViewCtr()
{
    // The order matters here. First the ways back into this object are closed: notifications,
    // event filters, the engine's delegate and the task observers, for which the nodes are still
    // needed. Then the rows and nodes go, the dispatcher is synchronised before it is released,
    // and the widgets are deleted last.
    NotificationCenter::defaultCenter().removeObserver(this);
    m_view->removeEventFilter(this);
    m_tableView->viewport()->removeEventFilter(this);
    if (m_mediaDownloadDispatcher) {
        m_mediaDownloadDispatcher->setDelegate(nullptr);
    }
    for (const NodePtr& node : std::as_const(m_downloadTaskNodeArray)) {
        if (const auto& task = node->mediaDownloadTask()) {
            task->removeObserver(this);
        }
    }
    m_tableView->setDataSource(nullptr);
    m_tableView->setMouseListener(nullptr);
    m_displayNodeArray.clear();
    m_downloadTaskNodeArray.clear();
    m_playlistNodeArray.clear();
    m_retiredRows.clear();
    if (m_mediaDownloadDispatcher) {
        m_mediaDownloadDispatcher->synchronize();
        m_mediaDownloadDispatcher.reset();
    }
    delete m_downloadingActionViewCtrl;
    delete m_introduceViewCtrl;
    delete m_view.data();
}

QWidget* DownloadingViewCtr::view() const
{
    return m_view.data();
}

void DownloadingViewCtr::buildView()
{
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("DownloadingView"));
    m_view->resize(860, 500);
    m_view->installEventFilter(this);
    m_tableView = new DownloadTableView(m_view);
    m_tableView->setDataSource(this);
    m_tableView->setMouseListener(this);
    m_tableView->setIsShowMenuWithEmptyTable(false);
    m_tableView->setAcceptDrops(true);
    m_tableView->viewport()->setAcceptDrops(true);
    m_tableView->viewport()->installEventFilter(this);
    QPalette colours = m_tableView->palette();
    colours.setColor(QPalette::Base, ThemeColor::tableViewcommon_Color().color());
    m_tableView->setPalette(colours);

    m_bottomBar = new QWidget(m_view);
    m_bottomBar->setAutoFillBackground(true);
    QPalette barColours = m_bottomBar->palette();
    barColours.setColor(QPalette::Window, ThemeColor::mainBGColor().color());
    m_bottomBar->setPalette(barColours);
    m_pauseAllButton = new MGHoverButton(m_bottomBar);
    m_resumeAllButton = new MGHoverButton(m_bottomBar);
    m_pauseAllButton->setText(localized("Pause All"));
    m_resumeAllButton->setText(localized("Resume All"));
    for (MGHoverButton* button : {m_pauseAllButton, m_resumeAllButton}) {
        button->setButtonDisplayType(MGHoverButtonDisplayTypeFill);
        button->resize(100, 26);
    }
    connect(m_pauseAllButton, &QAbstractButton::clicked, this, &DownloadingViewCtr::pauseAll);
    connect(m_resumeAllButton, &QAbstractButton::clicked, this, &DownloadingViewCtr::resumeAll);

    m_downloadingActionViewCtrl = new DownloadingActionViewCtrl;
    buildMenu();
    layoutView();
}

void DownloadingViewCtr::layoutView()
{
    const int width = m_view->width();
    const int height = m_view->height();
    if (!m_bottomBar) {
        // The page holds the buttons: the table takes the whole view.
        m_tableView->setGeometry(0, 0, width, height);
        if (m_introduceViewCtrl && !m_introduceViewCtrl->view()->isHidden()) {
            m_introduceViewCtrl->view()->setGeometry(m_tableView->geometry());
        }
        return;
    }
    m_tableView->setGeometry(0, 0, width, std::max(0, height - kBottomBarHeight));
    m_bottomBar->setGeometry(0, height - kBottomBarHeight, width, kBottomBarHeight);
    const auto imageWidth = [](const char* name, int fallback) {
        const QImage image = UIManager::sliceNamedInMain(QString::fromLatin1(name));
        return image.isNull() ? fallback : int(image.deviceIndependentSize().width());
    };
    // The buttons are placed by the width of their pictures, or by their own when a picture is
    // missing. With both widths 100 in a view 860 wide, Resume All sits at x 740 and Pause All at
    // 630, which leaves a gap of 10; a height of 26 gives y 9.
    const int resumeWidth = imageWidth("restartbtn_normal", m_resumeAllButton->width());
    const int pauseWidth = imageWidth("pauseallbtn_normal", m_pauseAllButton->width());
    const int y = (kBottomBarHeight - m_resumeAllButton->height()) / 2;
    m_resumeAllButton->move(width - 20 - resumeWidth, y);
    m_pauseAllButton->move(width - 20 - resumeWidth - pauseWidth - 10, y);
    if (m_introduceViewCtrl && !m_introduceViewCtrl->view()->isHidden()) {
        m_introduceViewCtrl->view()->setGeometry(m_tableView->geometry());
    }
}

// Moves the two buttons out of the bottom bar and into the caller's widget. They must change
// parent before the bar is deleted, or they would be deleted with it, and setParent hides them, so
// they are shown again. The cleared m_bottomBar marks the new layout: layoutView gives the table
// the whole view and a second call does nothing.
void DownloadingViewCtr::placeAllButtonsIn(QWidget* host)
{
    if (!host || !m_bottomBar) {
        return;
    }
    m_pauseAllButton->setParent(host);
    m_resumeAllButton->setParent(host);
    m_pauseAllButton->show();
    m_resumeAllButton->show();
    delete m_bottomBar;
    m_bottomBar = nullptr;
    layoutView();
}

// The titles double as keys: validateCMMenuItem compares the same localized texts to decide
// whether an item applies, so a title changed or added here needs the same change there.
void DownloadingViewCtr::buildMenu()
{
    m_cmMenu = std::make_shared<CMMenu>();
    m_cmMenu->setOwner(this);
    m_cmMenu->setDelegate(this);
    const auto item = [this](const char* title, void (DownloadingViewCtr::*command)()) {
        CMMenuAddItem::addActionItem(*m_cmMenu, localized(title), this, [this, command] { (this->*command)(); });
    };
    item("Pause", &DownloadingViewCtr::clickPauseMenuItem);
    item("Resume", &DownloadingViewCtr::clickResumeMenuItem);
    m_cmMenu->addItem(CMMenuItem::separatorItem());
    item("Delete", &DownloadingViewCtr::clickDeleteMenuItem);
    item("Delete All", &DownloadingViewCtr::clickDeleteAllMenuItem);
    m_cmMenu->addItem(CMMenuItem::separatorItem());
    item("Expand Playlist", &DownloadingViewCtr::clickExpandMenuItem);
    item("Collapse Playlist", &DownloadingViewCtr::clickCollapseMenuItem);
    m_cmMenu->addItem(CMMenuItem::separatorItem());
    item("Download in Priority", &DownloadingViewCtr::clickPriorityMenuItem);
    item("Copy URL", &DownloadingViewCtr::clickCopyUrlMenuItem);
    item("Go to Source Page", &DownloadingViewCtr::clickGotoPageMenuItem);
}

// Makes the dispatcher on first use and keeps it. When none can be made it returns null and the
// next call tries again, so callers test the result. Code that reads m_mediaDownloadDispatcher
// directly never creates one.
QVMediaDownloadTaskDispatcher* DownloadingViewCtr::mediaDownloadDispatcher()
{
    if (!m_mediaDownloadDispatcher) {
        const QString folder = QCoreApplication::applicationDirPath();
        const QVariantMap tools{{kPrefNimbrel, folder + QStringLiteral("/NimbrelCmd")},
                                {kPrefFFmpeg, folder + QStringLiteral("/ffmpeg")}};
        m_mediaDownloadDispatcher = dispatcherFactory()
                                        ? dispatcherFactory()(tools)
                                        : Drayfen().createMediaDownloadTaskDispatcherWithPreference(tools);
        if (!m_mediaDownloadDispatcher) {
            IM_Logger::share().logError("no download dispatcher could be made");
            return nullptr;
        }
        m_mediaDownloadDispatcher->setDelegate(this);
        preferencesDidUpdate();
    }
    return m_mediaDownloadDispatcher.get();
}

// Collects the full set of engine preferences from the stored settings and the current theme. The
// style is 1 for a dark theme and 0 for a light one or none; a stored resolution of "1080P" goes
// out as 1080.
QVariantMap DownloadingViewCtr::enginePreferences()
{
    const UserDefaults& settings = UserDefaults::standard();
    const auto theme = ThemeManager::share().theme();
    return {
        {kPrefPlaylistWinStyle, theme && theme->isDark() ? 1 : 0},
        {kPrefMaxTasks, settings.objectForKey(kUDKeyMaxDownlingTaskCount)},
        {kPrefDirectory, CommonFunUI::dirForPreferencesKey(kUDKeyDownloadPath)},
        {kPrefDesireResolution, leadingNumber(settings.stringForKey(KUDKeyDesiredVideoResolution))},
        {kPrefSubtitle, settings.boolForKey(kUDKeyAutoDownloadYouTubeCaptions)},
        {kPrefAutoResume, settings.boolForKey(kUDKeyIsAutoResumeTask)},
        {kPrefSpeedup, settings.boolForKey(kUDKeyAutoDownloadSpeedup)},
    };
}

void DownloadingViewCtr::preferencesDidUpdate()
{
    if (m_mediaDownloadDispatcher) {
        m_mediaDownloadDispatcher->preferencesDidUpdate(enginePreferences());
    }
}

// Sends the switch to the engine without storing it. The next preferencesDidUpdate sends the
// stored speed-up setting again, so a caller who wants the change to last has to store it as well.
void DownloadingViewCtr::setTurboModeState(bool on)
{
    if (m_mediaDownloadDispatcher) {
        m_mediaDownloadDispatcher->preferencesDidUpdate({{kPrefSpeedup, on}});
    }
}

// Checks that downloads have a folder that exists and can be written to. When the current one
// fails the test, the last of the default folders is created, stored as the new setting and sent
// to the engine. If it cannot be created, the setting stays as it was and only the log tells of
// it.
void DownloadingViewCtr::checkDownloadDestPath()
{
    const QFileInfo current(CommonFunUI::dirForPreferencesKey(kUDKeyDownloadPath));
    if (current.isDir() && current.isWritable()) {
        return;
    }
    const QList<QPair<QString, QString>> folders = DefaultValueConfiger::defaultFolders();
    if (folders.isEmpty()) {
        IM_Logger::share().logError("checkDownloadDestPath :: no default folder");
        return;
    }
    const QString fallback = folders.last().second;
    if (!QDir().mkpath(fallback)) {
        IM_Logger::share().logError("checkDownloadDestPath :: %s cannot be made", qUtf8Printable(fallback));
        return;
    }
    CommonFunUI::setDir(fallback, kUDKeyDownloadPath);
    if (m_mediaDownloadDispatcher) {
        m_mediaDownloadDispatcher->preferencesDidUpdate({{kPrefDirectory, fallback}});
    }
}

// Adds one link in three steps: gather what the decision needs, let DownloadingAddPlan::decide
// choose, then carry the plan out. Null comes back when there is no dispatcher or the plan refuses
// the link, which includes a dialog the user closed. The list itself is not touched here; nodes
// are added when the engine reports the new task through its delegate calls.
DownloadingViewCtr::TaskPtr DownloadingViewCtr::addMediaDownloadTask(const QString& url, const QVariantMap& params,
                                                                     bool isShowOptions, bool isNOPlaylist)
{
    m_isTaskAdd = false;
    IM_Logger::share().logInfo("addMediaDownloadTask URL: %s", qUtf8Printable(SecretRedaction::forLog(url)));
    QVMediaDownloadTaskDispatcher* dispatcher = mediaDownloadDispatcher();
    if (!dispatcher) {
        return nullptr;
    }
    const int32_t content = isNOPlaylist ? 0 : QVMediaDownloadTaskDispatcher::userSelectedContentOfURL(url);
    checkDownloadDestPath();
    // Filled by the dialog while decide runs. The lambda holds references to these locals, which
    // works because decide calls it before returning and does not keep it.
    TaskPtr analysed;
    const DownloadingAddPlan plan =
        DownloadingAddPlan::decide(params, isShowOptions, isNOPlaylist, content, GolobFun::isYouTubeURL(url),
                                   DownloadingAddSettings::current(), [&] {
                                       const QString browser = params.value(kParamBrowser).toString();
                                       return optionsDialogRunner()
                                                  ? optionsDialogRunner()(*dispatcher, url, browser, &analysed)
                                                  : runOptionsDialog(*dispatcher, url, browser, &analysed);
                                   });
    if (plan.pushDesiredResolution) {
        dispatcher->preferencesDidUpdate({{kPrefDesireResolution, plan.desiredResolution}});
    }
    switch (plan.action) {
    case DownloadingAddPlan::Action::Refuse:
        return nullptr;
    case DownloadingAddPlan::Action::StartAnalysedTask:
        // The plan knows only that the dialog claimed a task. If none was handed out, the link is
        // added afresh with the same parameters.
        if (analysed) {
            dispatcher->snifferTaskStartDownload(analysed, plan.params);
            return analysed;
        }
        return dispatcher->addMediaDownloadTask(url, plan.params);
    case DownloadingAddPlan::Action::AddTask:
        return dispatcher->addMediaDownloadTask(url, plan.params);
    }
    return nullptr;
}

QList<DownloadingViewCtr::TaskPtr> DownloadingViewCtr::addMediaDownloadTasks(const QList<QVariantMap>& entries,
                                                                             const QString& pageUrl,
                                                                             const QVariantMap& params)
{
    QVMediaDownloadTaskDispatcher* dispatcher = mediaDownloadDispatcher();
    return dispatcher ? dispatcher->addMediaDownloadTasks(entries, pageUrl, params) : QList<TaskPtr>{};
}

// Puts a task into the list, and into its playlist's group when it has a playlist name. A null
// task or one already listed is ignored, so a task reported twice gets one node. That keeps a rule
// other methods rely on when they read a node's task without a test: nodes in
// m_downloadTaskNodeArray are made from a real task. Nothing is redrawn here; that is left to the
// callers.
void DownloadingViewCtr::addDownloadNodeWithTask(const TaskPtr& task)
{
    if (!task || nodeOfTask(task.get())) {
        return;
    }
    if (task->playlistName().isEmpty()) {
        m_downloadTaskNodeArray.append(DownloadNode::createWithTask(task, QString(), QString()));
        return;
    }
    auto node = DownloadNode::createWithTask(task, task->playlistName(), task->playlistUUID());
    NodePtr group;
    // Groups are matched by the playlist's UUID and not its name, so two playlists of the same
    // name stay apart.
    for (const NodePtr& candidate : std::as_const(m_playlistNodeArray)) {
        if (candidate->playlistID() == task->playlistUUID()) {
            group = candidate;
            break;
        }
    }
    if (!group) {
        // A group node carries no task. It lives in m_playlistNodeArray only and never becomes a
        // row.
        group = std::make_shared<DownloadNode>(nullptr, task->playlistName(), task->playlistUUID());
        m_playlistNodeArray.append(group);
    }
    group->addChildrenNode(node);
    m_downloadTaskNodeArray.append(node);
}

DownloadingViewCtr::NodePtr DownloadingViewCtr::nodeOfTask(const QVMediaDownloadTask* task) const
{
    for (const NodePtr& node : m_downloadTaskNodeArray) {
        if (node->mediaDownloadTask().get() == task) {
            return node;
        }
    }
    return nullptr;
}

// Takes a removed or finished task out of the places that still lead to it: its observers, the
// playlist group, the task order and the rows on show. The local node pointer keeps the node alive
// meanwhile. When the task has no node only the refresh runs. If the node headed a playlist, that
// refresh makes the group's next first child the head.
void DownloadingViewCtr::removeNodeOfTask(const TaskPtr& task)
{
    if (const NodePtr node = nodeOfTask(task.get())) {
        if (const auto& row = node->downloadingItemViewCtr()) {
            task->removeObserver(row.get());
            // One hover bar is shared by all rows. It leaves this row's view here, since a child
            // widget is deleted together with its parent.
            if (row->holdsActionView()) {
                m_downloadingActionViewCtrl->view()->setParent(nullptr);
                m_downloadingActionViewCtrl->setDelegate(nullptr);
            }
            // The row may be the one whose message brought us here: it goes on the next turn.
            row->view()->hide();
            m_retiredRows.append(row);
            QTimer::singleShot(0, this, [this] { m_retiredRows.clear(); });
        }
        task->removeObserver(this);
        if (const NodePtr group = node->parentNode()) {
            group->removeChildrenNode(node);
            group->displayNodeArray().removeAll(node);
        }
        m_downloadTaskNodeArray.removeAll(node);
        m_displayNodeArray.removeAll(node);
    }
    updateUi();
}

// Rebuilds the rows on show from the tasks and the playlist groups. With tasks A, P1, P2, P3, B,
// where the P tasks are one playlist, a collapsed group shows A, P1, B. For an expanded one P1 is
// found at index 1, and P2 and P3 are inserted at 2 and 3. P1 is the head that stands for the
// group either way.
void DownloadingViewCtr::refreshDownloadingItem()
{
    // Made only when the list is first found empty. The else branch below can use it untested,
    // because it runs only for an empty list.
    if (!m_introduceViewCtrl && m_downloadTaskNodeArray.isEmpty()) {
        m_introduceViewCtrl = new IntroduceViewCtrl;
    }
    if (!m_downloadTaskNodeArray.isEmpty()) {
        if (m_introduceViewCtrl) {
            m_introduceViewCtrl->view()->hide();
        }
        m_tableView->setCmMenu(m_cmMenu);
    } else {
        QWidget* intro = m_introduceViewCtrl->view();
        intro->setParent(m_view);
        intro->setGeometry(m_tableView->geometry());
        intro->show();
        intro->raise();
        m_tableView->setCmMenu(nullptr);
    }

    m_displayNodeArray.clear();
    for (const NodePtr& group : std::as_const(m_playlistNodeArray)) {
        group->displayNodeArray() = group->childrenNode();
        for (const NodePtr& child : group->childrenNode()) {
            child->setIsPlaylistNode(false);
        }
        if (!group->childrenNode().isEmpty()) {
            group->childrenNode().first()->setIsPlaylistNode(true);
        }
    }
    for (const NodePtr& node : std::as_const(m_downloadTaskNodeArray)) {
        if (!node->parentNode() || node->isPlaylistNode()) {
            m_displayNodeArray.append(node);
        }
    }
    for (const NodePtr& group : std::as_const(m_playlistNodeArray)) {
        QList<NodePtr> members = group->displayNodeArray();
        if (members.isEmpty()) {
            continue;
        }
        // From here on the group's displayNodeArray holds the members without the head, even while
        // collapsed. The delete, pause and resume code relies on that and adds the head's task
        // itself.
        const NodePtr head = members.takeFirst();
        group->displayNodeArray() = members;
        const qsizetype at = m_displayNodeArray.indexOf(head);
        if (group->isExtend() && !members.isEmpty() && at >= 0) {
            for (qsizetype i = 0; i < members.size(); ++i) {
                m_displayNodeArray.insert(at + 1 + i, members.at(i));
            }
        }
    }
    m_tableView->reloadData();
    if (m_delegate) {
        m_delegate->downloadItemCountDidChanged();
    }
}

// The refresh goes first, because Pause All is judged by buttons of rows that the reload may have
// created.
void DownloadingViewCtr::updateUi()
{
    refreshDownloadingItem();
    m_pauseAllButton->setEnabled(isPauseAllEnabled());
    m_resumeAllButton->setEnabled(isResumeAllEnabled());
}

int DownloadingViewCtr::numberOfRowsInTableView(DownloadTableView* /*table*/)
{
    return int(m_displayNodeArray.size());
}

int DownloadingViewCtr::tableViewHeightOfRow(DownloadTableView* /*table*/, int row)
{
    if (row < 0 || row >= m_displayNodeArray.size()) {
        return kRowHeight;
    }
    return m_displayNodeArray.at(row)->isPlaylistNode() ? kHeadRowHeight : kRowHeight;
}

// Hands the table the row's widget, creating its controller the first time the row is asked for
// and keeping it in the node afterwards. Geometry and contents are set on each call, since the
// node may have become the head of its playlist after the last one.
QWidget* DownloadingViewCtr::tableViewViewForRow(DownloadTableView* table, int row)
{
    if (row < 0 || row >= m_displayNodeArray.size()) {
        return nullptr;
    }
    const NodePtr& node = m_displayNodeArray.at(row);
    const TaskPtr& task = node->mediaDownloadTask();
    if (!task) {
        return nullptr;
    }
    // The observers are registered together with the new row, so repeated calls do not add them
    // again, and removeNodeOfTask takes both off.
    if (!node->downloadingItemViewCtr()) {
        auto rowCtr = std::make_shared<DLoadingItemViewCtr>(node);
        task->addObserver(rowCtr.get());
        task->addObserver(this);
        node->setDownloadingItemViewCtr(rowCtr);
        rowCtr->setDelegate(this);
    }
    DLoadingItemViewCtr* rowCtr = node->downloadingItemViewCtr().get();
    rowCtr->view()->setGeometry(0, 0, table->viewport()->width(), tableViewHeightOfRow(table, row));
    rowCtr->displayWithDownloadNode(node);
    if (node->isPlaylistNode()) {
        rowCtr->setFinishCount(m_finishedCount ? m_finishedCount(node->playlistID()) : 0);
        rowCtr->setDisplayWithPlaylistNode();
    }
    return rowCtr->view();
}

// Moves the one hover bar to the row under the pointer. Outside the rows the bar is taken off and
// its delegate cleared. A row that already has the bar is left alone, so moving within a row does
// not detach and attach it over and over.
void DownloadingViewCtr::tableViewMouseMoved(DownloadTableView* table, const QPointF& position)
{
    QWidget* bar = m_downloadingActionViewCtrl->view();
    const int row = table->rowAtPoint(position);
    if (row < 0 || row >= m_displayNodeArray.size()) {
        bar->setParent(nullptr);
        m_downloadingActionViewCtrl->setDelegate(nullptr);
        return;
    }
    const auto& rowCtr = m_displayNodeArray.at(row)->downloadingItemViewCtr();
    if (!rowCtr || rowCtr->holdsActionView()) {
        return;
    }
    bar->setParent(nullptr);
    m_downloadingActionViewCtrl->setDelegate(nullptr);
    rowCtr->addActionView(m_downloadingActionViewCtrl);
}

void DownloadingViewCtr::tableViewMouseExited(DownloadTableView* /*table*/)
{
    m_downloadingActionViewCtrl->view()->setParent(nullptr);
}

void DownloadingViewCtr::scrollToLastRow()
{
    if (m_tableView->numberOfRows() > 0) {
        m_tableView->scrollToBottom();
    }
}

void DownloadingViewCtr::takeRowViewsOut()
{
    // The table takes out every row it no longer shows when it reloads; the hover bar goes with
    // its row.
    m_downloadingActionViewCtrl->view()->setParent(nullptr);
    m_downloadingActionViewCtrl->setDelegate(nullptr);
}

int DownloadingViewCtr::downloadingTaskCount() const
{
    return int(std::count_if(m_downloadTaskNodeArray.cbegin(), m_downloadTaskNodeArray.cend(), [](const NodePtr& n) {
        return isStatusIn(n->mediaDownloadTask()->downloadStatus(), {5, 6});
    }));
}

bool DownloadingViewCtr::isAnyTaskRunning() const
{
    return std::any_of(m_downloadTaskNodeArray.cbegin(), m_downloadTaskNodeArray.cend(), [](const NodePtr& n) {
        return isStatusIn(n->mediaDownloadTask()->downloadStatus(), {1, 5});
    });
}

bool DownloadingViewCtr::isAnyTaskDownloading() const
{
    return downloadingTaskCount() > 0;
}

bool DownloadingViewCtr::isHasDownloaded(const QString& url) const
{
    return std::any_of(m_downloadTaskNodeArray.cbegin(), m_downloadTaskNodeArray.cend(),
                       [&url](const NodePtr& n) { return n->mediaDownloadTask()->pageUrl() == url; });
}

// Searches the rows on show only. A member hidden in a collapsed playlist is not found here,
// although isHasDownloaded, which goes through the tasks, reports its URL.
bool DownloadingViewCtr::seleteDownloadItemByUrl(const QString& url)
{
    for (int row = 0; row < m_displayNodeArray.size(); ++row) {
        if (m_displayNodeArray.at(row)->mediaDownloadTask()->pageUrl() == url) {
            m_tableView->selectRowIndexes({row}, false);
            m_tableView->scrollTo(m_tableView->model()->index(row, 0));
            return true;
        }
    }
    return false;
}

// Goes by the row's buttons and not the task's status, so a task whose row has not been built yet
// does not count. isResumeAllEnabled looks at the status and needs no row.
bool DownloadingViewCtr::isPauseAllEnabled() const
{
    return std::any_of(m_downloadTaskNodeArray.cbegin(), m_downloadTaskNodeArray.cend(), [](const NodePtr& n) {
        const auto& row = n->downloadingItemViewCtr();
        return row && (buttonOffered(row->pauseButton()) || buttonOffered(row->stopButton()));
    });
}

bool DownloadingViewCtr::isResumeAllEnabled() const
{
    return std::any_of(m_downloadTaskNodeArray.cbegin(), m_downloadTaskNodeArray.cend(), [](const NodePtr& n) {
        return isStatusIn(n->mediaDownloadTask()->downloadStatus(), {2, 6});
    });
}

// Sums size, progress and speed over the tasks in status 5 or 6 and puts them into one line of
// text. The result is empty when the total is written as "0 MB".
QString DownloadingViewCtr::downloadingContextDescription() const
{
    int64_t downloaded = 0;
    int64_t total = 0;
    int64_t speed = 0;
    for (const NodePtr& node : m_downloadTaskNodeArray) {
        const auto& task = node->mediaDownloadTask();
        if (isStatusIn(task->downloadStatus(), {5, 6})) {
            downloaded += task->downloadedSize();
            total += task->mediaSize();
            speed += task->downloadSpeed();
        }
    }
    const QString totalText = convertSizeToMacOSString(total);
    if (totalText == localized("0 MB")) {
        return {};
    }
    QString text = localized("Total: %@ of %@, %@");
    // Each pass fills the leftmost placeholder still there, so a translation has to keep the order
    // downloaded, total, speed.
    for (const QString& value : {convertSizeToMacOSString(downloaded), totalText, GolobFun::speed(speed)}) {
        text.replace(text.indexOf(QLatin1String("%@")), 2, value);
    }
    return text;
}

// Wires a menu by the number in each action's data. An action without one reads as 0 and matches
// no command. Call this once for a menu: a second call connects again, and one click would then
// run the command twice.
void DownloadingViewCtr::setDownloadMenuTargets(QMenu* menu)
{
    if (!menu) {
        return;
    }
    const QList<std::pair<int, void (DownloadingViewCtr::*)()>> commands{
        {2, &DownloadingViewCtr::clickPauseMenuItem},
        {3, &DownloadingViewCtr::clickResumeMenuItem},
        {4, &DownloadingViewCtr::pauseAll},
        {5, &DownloadingViewCtr::resumeAll},
        {6, &DownloadingViewCtr::clickRetryAllMenuItem},
        {7, &DownloadingViewCtr::clickDeleteMenuItem},
        {8, &DownloadingViewCtr::clickDeleteAllMenuItem}};
    for (QAction* action : menu->actions()) {
        for (const auto& [tag, command] : commands) {
            if (action->data().toInt() == tag) {
                connect(action, &QAction::triggered, this, command);
            }
        }
    }
}

// Returns copies of the node pointers, so a command may rebuild the row list while it walks the
// selection. Rows beyond the list are skipped.
QList<DownloadingViewCtr::NodePtr> DownloadingViewCtr::selectedNodes() const
{
    QList<NodePtr> nodes;
    for (const int row : m_tableView->selectedRowIndexes()) {
        if (row >= 0 && row < m_displayNodeArray.size()) {
            nodes.append(m_displayNodeArray.at(row));
        }
    }
    return nodes;
}

void DownloadingViewCtr::pauseAll()
{
    if (m_mediaDownloadDispatcher) {
        m_mediaDownloadDispatcher->pauseTasks();
    }
    m_pauseAllButton->setEnabled(false);
}

void DownloadingViewCtr::resumeAll()
{
    if (m_mediaDownloadDispatcher) {
        m_mediaDownloadDispatcher->restartTasks();
    }
}

// Walks a copy of the list, so a retry may change the original. Tasks in status 2 are left out:
// for those the Resume command presses the retry button.
void DownloadingViewCtr::clickRetryAllMenuItem()
{
    for (const NodePtr& node : QList<NodePtr>(m_downloadTaskNodeArray)) {
        const auto& row = node->downloadingItemViewCtr();
        if (row && node->mediaDownloadTask()->downloadStatus() != 2 && buttonOffered(row->retryButton())) {
            row->clickRetry();
        }
    }
}

// Presses the buttons each row offers, so the row's own state decides what may be paused. The
// pause button is looked at after stop was pressed, and so as that left it.
void DownloadingViewCtr::clickPauseMenuItem()
{
    for (const NodePtr& node : selectedNodes()) {
        if (const auto& row = node->downloadingItemViewCtr()) {
            if (buttonOffered(row->stopButton())) {
                row->clickStop();
            }
            if (buttonOffered(row->pauseButton())) {
                row->clickPause();
            }
        }
    }
}

void DownloadingViewCtr::clickResumeMenuItem()
{
    for (const NodePtr& node : selectedNodes()) {
        if (const auto& row = node->downloadingItemViewCtr()) {
            if (buttonOffered(row->resumeButton())) {
                row->clickResume();
            }
            if (node->mediaDownloadTask()->downloadStatus() == 2 && buttonOffered(row->retryButton())) {
                row->clickRetry();
            }
        }
    }
}

// A collapsed playlist's head stands for the whole playlist, an expanded one only for itself. With
// P1 selected as head of P1, P2, P3 the result is P2, P3, P1 while collapsed and P1 alone while
// expanded. Nothing appears twice, because displayNodeArray leaves the head out.
QList<DownloadingViewCtr::TaskPtr> DownloadingViewCtr::tasksToDeleteForSelection() const
{
    QList<TaskPtr> tasks;
    for (const NodePtr& node : selectedNodes()) {
        const NodePtr group = node->parentNode();
        if (node->isPlaylistNode() && group && !group->isExtend()) {
            for (const NodePtr& member : group->displayNodeArray()) {
                tasks.append(member->mediaDownloadTask());
            }
        }
        tasks.append(node->mediaDownloadTask());
    }
    return tasks;
}

// Deleting from a head row takes the whole playlist whether or not it is expanded, unlike the menu
// command for the selection. childrenNode includes the head, so its task is not added separately.
QList<DownloadingViewCtr::TaskPtr> DownloadingViewCtr::tasksToDeleteForRow(const NodePtr& node) const
{
    QList<TaskPtr> tasks;
    if (!node) {
        return tasks;
    }
    const NodePtr group = node->parentNode();
    if (node->isPlaylistNode() && group) {
        for (const NodePtr& member : group->childrenNode()) {
            tasks.append(member->mediaDownloadTask());
        }
    } else {
        tasks.append(node->mediaDownloadTask());
    }
    return tasks;
}

// The question comes only with the setting on and a task in one of these statuses: {2, 3} is
// deleted without asking, {2, 5} asks first.
bool DownloadingViewCtr::deleteAsksFirst(bool alertSetting, const QList<int32_t>& statuses)
{
    return alertSetting && std::any_of(statuses.cbegin(), statuses.cend(), [](int32_t status) {
               return isStatusIn(status, {1, 4, 5, 6, 8});
           });
}

// Shared end of the delete commands: look at the statuses, ask if needed, then tell the engine. No
// list at all means every task and is passed on as it is; an empty list is something else, and
// callers return before sending one. The nodes go when the engine calls back
// mediaDownloadTaskWillbeRemoved.
void DownloadingViewCtr::deleteTasks(const std::optional<QList<TaskPtr>>& tasks, const QString& alertKey,
                                     int32_t dialogType)
{
    const UserDefaults& settings = UserDefaults::standard();
    // A setting with no stored value counts as on, so the user is asked by default.
    const bool alert = !settings.objectForKey(alertKey).isValid() || settings.boolForKey(alertKey);
    QList<TaskPtr> looked;
    if (tasks) {
        looked = *tasks;
    } else {
        for (const NodePtr& node : std::as_const(m_downloadTaskNodeArray)) {
            looked.append(node->mediaDownloadTask());
        }
    }
    QList<int32_t> statuses;
    for (const TaskPtr& task : std::as_const(looked)) {
        if (task) {
            statuses.append(task->downloadStatus());
        }
    }
    if (deleteAsksFirst(alert, statuses)) {
        QuitCheckDialogboxController confirmation;
        if (confirmation.runModalForType(dialogType) != QuitCheckDialogboxController::kAnswerConfirm) {
            return;
        }
    }
    if (m_mediaDownloadDispatcher) {
        m_mediaDownloadDispatcher->removeTasks(tasks);
    }
    refreshDownloadingItem();
}

void DownloadingViewCtr::clickDeleteMenuItem()
{
    const QList<TaskPtr> tasks = tasksToDeleteForSelection();
    if (tasks.isEmpty()) {
        return;
    }
    deleteTasks(tasks, kUDKeyAlertWhenDeleteDownloading, m_tableView->selectedRowIndexes().size() > 1 ? 1 : 0);
}

void DownloadingViewCtr::clickDeleteAllMenuItem()
{
    if (m_downloadTaskNodeArray.isEmpty()) {
        return;
    }
    deleteTasks(std::nullopt, kUDKeyAlertWhenDeleteAllDownloading, 2);
}

void DownloadingViewCtr::downloadingTaskWillDelete(const NodePtr& node)
{
    const QList<TaskPtr> tasks = tasksToDeleteForRow(node);
    if (!tasks.isEmpty()) {
        deleteTasks(tasks, kUDKeyAlertWhenDeleteDownloading, m_tableView->selectedRowIndexes().size() > 1 ? 1 : 0);
    }
}

// Pausing or resuming a collapsed playlist reaches its hidden members too, with the row's own task
// first: P1, then P2 and P3. In an expanded playlist, or outside one, only the row's own task is
// returned.
QList<DownloadingViewCtr::TaskPtr> DownloadingViewCtr::playlistTasksOf(const NodePtr& node) const
{
    QList<TaskPtr> tasks{node->mediaDownloadTask()};
    const NodePtr group = node->parentNode();
    if (group && !group->isExtend()) {
        for (const NodePtr& member : group->displayNodeArray()) {
            tasks.append(member->mediaDownloadTask());
        }
    }
    return tasks;
}

void DownloadingViewCtr::downloadingTaskWillPausePlaylist(const NodePtr& node)
{
    if (node && m_mediaDownloadDispatcher) {
        m_mediaDownloadDispatcher->pauseTasks(playlistTasksOf(node));
    }
}

void DownloadingViewCtr::downloadingTaskWillResumePlaylist(const NodePtr& node)
{
    if (node && m_mediaDownloadDispatcher) {
        m_mediaDownloadDispatcher->restartTasks(playlistTasksOf(node));
    }
}

void DownloadingViewCtr::clickCopyUrlMenuItem()
{
    const int row = m_tableView->selectedRow();
    if (row < 0 || row >= m_displayNodeArray.size()) {
        return;
    }
    QApplication::clipboard()->setText(m_displayNodeArray.at(row)->mediaDownloadTask()->pageUrl());
}

void DownloadingViewCtr::clickGotoPageMenuItem()
{
    const int row = m_tableView->selectedRow();
    if (row < 0 || row >= m_displayNodeArray.size()) {
        return;
    }
    // The helper escapes what needs escaping and opens web and mail links only.
    CommonFunUI::openURL(m_displayNodeArray.at(row)->mediaDownloadTask()->pageUrl());
}

// Expanding only sets the group's flag; the rows appear when refreshDownloadingItem inserts the
// members. The hover bar is taken out first, since the rows are about to be rebuilt.
void DownloadingViewCtr::clickExpandMenuItem()
{
    const int row = m_tableView->selectedRow();
    if (row < 0 || row >= m_displayNodeArray.size()) {
        return;
    }
    // This reference points into the row list, so it must not be used after the refresh below,
    // which clears that list.
    const NodePtr& node = m_displayNodeArray.at(row);
    const NodePtr group = node->parentNode();
    if (!node->playlistName().isEmpty() && group && !group->isExtend()) {
        group->setIsExtend(true);
    }
    takeRowViewsOut();
    refreshDownloadingItem();
}

// Any member of an expanded playlist can collapse it, not just the head.
void DownloadingViewCtr::clickCollapseMenuItem()
{
    const int row = m_tableView->selectedRow();
    if (row < 0 || row >= m_displayNodeArray.size()) {
        return;
    }
    const NodePtr group = m_displayNodeArray.at(row)->parentNode();
    if (group && group->isExtend()) {
        group->setIsExtend(false);
    }
    takeRowViewsOut();
    refreshDownloadingItem();
}

// Moves the selected tasks that are in status 0 or 4 to the front and keeps them in the order of
// the selection. With A, B, C, D listed and C and D picked, the list becomes C, D, A, B. Selected
// tasks in another status are not moved up.
void DownloadingViewCtr::clickPriorityMenuItem()
{
    QList<NodePtr> waiting;
    for (const NodePtr& node : selectedNodes()) {
        if (isStatusIn(node->mediaDownloadTask()->downloadStatus(), {0, 4})) {
            waiting.append(node);
        }
    }
    if (waiting.isEmpty()) {
        return;
    }
    for (const NodePtr& node : waiting) {
        m_downloadTaskNodeArray.removeAll(node);
    }
    m_downloadTaskNodeArray = waiting + m_downloadTaskNodeArray;
    refreshDownloadingItem();
    // The engine hears of the new order on the next turn of the main queue.
    MainQueue::async([self = QPointer<DownloadingViewCtr>(this)] {
        // The controller may be gone by the time this runs, hence the guarded pointer. The order
        // is read now and not when the command was given, so it includes changes made in between.
        if (!self || !self->m_mediaDownloadDispatcher) {
            return;
        }
        QList<TaskPtr> order;
        for (const NodePtr& node : std::as_const(self->m_downloadTaskNodeArray)) {
            order.append(node->mediaDownloadTask());
        }
        self->m_mediaDownloadDispatcher->rearrange(order);
    });
}

bool DownloadingViewCtr::windowBlocked() const
{
    return QApplication::activeModalWidget() || WindowCommon::hasAttachedSheet(m_view->window());
}

bool DownloadingViewCtr::acceptsDroppedLink(const QString& link) const
{
    return !windowBlocked() && isWebLink(link);
}

// Nothing is added here: the link is posted for an observer to handle, and true means only that it
// was posted.
bool DownloadingViewCtr::dropLink(const QString& link)
{
    if (!isWebLink(link)) {
        return false;
    }
    NotificationCenter::defaultCenter().postNotification(kDragURLToMainApp, link);
    return true;
}

void DownloadingViewCtr::onCMMenuItemPerformAction(CMMenuItem* item)
{
    // The themed menu reports each pick; the applicability test runs here as well, and the item's
    // own action then checks its preconditions.
    validateCMMenuItem(item);
}

// Decides by its title whether a menu item applies now. A blocked window, an empty list or a view
// not placed at least two levels deep in other widgets rules out all items, and a title not listed
// here is refused.
bool DownloadingViewCtr::validateCMMenuItem(CMMenuItem* item)
{
    if (!item || windowBlocked() || m_downloadTaskNodeArray.isEmpty() || !m_view->parentWidget() ||
        !m_view->parentWidget()->parentWidget()) {
        return false;
    }
    const QList<NodePtr> selected = selectedNodes();
    const QString title = item->title();
    const auto statusOfAny = [&selected](std::initializer_list<int32_t> statuses) {
        return std::any_of(selected.cbegin(), selected.cend(), [statuses](const NodePtr& node) {
            return isStatusIn(node->mediaDownloadTask()->downloadStatus(), statuses);
        });
    };
    if (title == localized("Delete All")) {
        return true;
    }
    if (title == localized("Delete")) {
        return !selected.isEmpty();
    }
    if (title == localized("Pause All")) {
        return isPauseAllEnabled();
    }
    if (title == localized("Resume All")) {
        return isResumeAllEnabled();
    }
    if (title == localized("Retry All")) {
        return std::any_of(m_downloadTaskNodeArray.cbegin(), m_downloadTaskNodeArray.cend(), [](const NodePtr& node) {
            return isStatusIn(node->mediaDownloadTask()->downloadStatus(), {3, 7});
        });
    }
    if (title == localized("Copy URL") || title == localized("Go to Source Page")) {
        return selected.size() == 1;
    }
    if (title == localized("Pause")) {
        return statusOfAny({0, 1, 4, 5});
    }
    if (title == localized("Resume")) {
        return statusOfAny({2, 6});
    }
    if (title == localized("Expand Playlist")) {
        return std::any_of(selected.cbegin(), selected.cend(), [](const NodePtr& node) {
            const NodePtr group = node->parentNode();
            return node->isPlaylistNode() && group && !group->isExtend();
        });
    }
    if (title == localized("Collapse Playlist")) {
        return std::any_of(selected.cbegin(), selected.cend(), [](const NodePtr& node) {
            const NodePtr group = node->parentNode();
            return group && group->isExtend();
        });
    }
    // All selected tasks must qualify, and none may belong to a playlist, whose members are shown
    // in the group's own order beneath their head. clickPriorityMenuItem tests the status only, so
    // that rule is kept here.
    if (title == localized("Download in Priority")) {
        return !selected.isEmpty() && std::all_of(selected.cbegin(), selected.cend(), [](const NodePtr& node) {
            return !node->parentNode() && isStatusIn(node->mediaDownloadTask()->downloadStatus(), {0, 4});
        });
    }
    return false;
}

bool DownloadingViewCtr::isPlaylistCouldAnalyst(const QString& /*url*/, const QVariantMap& /*params*/)
{
    return true;
}

// Adds the node without redrawing, as the constructor refreshes once after the load.
void DownloadingViewCtr::mediaDownloadTaskDidLoad(const TaskPtr& task)
{
    addDownloadNodeWithTask(task);
}

void DownloadingViewCtr::mediaDownloadTaskDidAdded(const TaskPtr& task)
{
    takeRowViewsOut();
    addDownloadNodeWithTask(task);
    updateUi();
    scrollToLastRow();
    IM_Logger::share().logInfo("DownloadingViewCtr DownloadTask Added:%s",
                               qUtf8Printable(SecretRedaction::forLog(task ? task->pageUrl() : QString())));
}

void DownloadingViewCtr::mediaDownloadTasksDidAdd(const QList<TaskPtr>& tasks)
{
    for (const TaskPtr& task : tasks) {
        addDownloadNodeWithTask(task);
    }
    updateUi();
    scrollToLastRow();
}

void DownloadingViewCtr::mediaDownloadTaskWillbeRemoved(const TaskPtr& task)
{
    removeNodeOfTask(task);
}

// The delegate hears of the finished task while its node is still listed; only then is the node
// removed and the change of the item count reported.
void DownloadingViewCtr::mediaDownloadTaskDidFinished(const TaskPtr& task)
{
    IM_Logger::share().logInfo("DownloadingViewCtr DownloadTask Finished:%s",
                               qUtf8Printable(SecretRedaction::forLog(task ? task->pageUrl() : QString())));
    if (m_delegate) {
        m_delegate->mediaDownloadTaskDidFinished(task);
    }
    removeNodeOfTask(task);
}

void DownloadingViewCtr::drayfenUpdateDidComplete2(const QString& info)
{
    // The engine never replaces itself here, so there is nothing to relaunch: only the notice is kept.
    IM_Logger::share().logInfo("drayfen Did Complete Update:%s", qUtf8Printable(info));
}

// Reports an outcome under the page's host only, not the full link. Dots become underscores, so
// a.b.c is sent as a_b_c. A link without a host sends nothing.
void DownloadingViewCtr::usageEvent(const QVMediaDownloadTask& task, const QString& label)
{
    const QUrl url(task.pageUrl());
    if (!url.isValid() || url.host().isEmpty()) {
        return;
    }
    QString host = url.host();
    host.replace(QLatin1Char('.'), QLatin1Char('_'));
    GaCollectManager::shareNewGaCollectManager().sendCollectActionLabelLabValue(QStringLiteral("Download_Domain"), host,
                                                                                label, QString());
}

void DownloadingViewCtr::mediaDownloadSniffingDidFailed(QVMediaDownloadTask* task, const QString& error)
{
    GolobFun::addDowbloadFailedLog(task->logFileID(), task->pageUrl());
    usageEvent(*task, QStringLiteral("AnalyzeFailed"));
    // Only the number at the start of the error text is sent: "403 Forbidden" gives "403", and a
    // text that starts otherwise gives "0".
    QVHPHelper::share().autoCreatedIncreaseDataCollect(QStringLiteral("DownloadFailedReason"),
                                                       QString::asprintf("%d", leadingNumber(error)));
}

void DownloadingViewCtr::mediaDownloadDownloadDidFailed(QVMediaDownloadTask* task, const QString& /*error*/)
{
    GolobFun::addDowbloadFailedLog(task->logFileID(), task->pageUrl());
    usageEvent(*task, (task->downloadContent() & kContentAudio) ? QStringLiteral("Audio_DownloadFailed")
                                                                : QStringLiteral("Video_DownloadFailed"));
}

void DownloadingViewCtr::mediaDownloadDownloadDidFinished(QVMediaDownloadTask* task)
{
    updateUi();
    usageEvent(*task, QStringLiteral("Succeeded"));
}

// Lays the view out again when it is resized and handles links dragged onto the table. Drags are
// watched on the viewport, where the table's drag events arrive. Enter, move and drop end here
// with true whether the link is taken or not, so the table's own handling of them does not run.
bool DownloadingViewCtr::eventFilter(QObject* watched, QEvent* event)
{
    // The filter is put on the view before the table exists, and adding a child already sends the
    // view an event, so the table pointer is tested before use.
    if (watched == m_view.data() && event->type() == QEvent::Resize) {
        layoutView();
    } else if (m_tableView && watched == m_tableView->viewport()) {
        // The first URL of the drag wins; without URLs the trimmed plain text is tried, and no
        // data gives an empty text, which isWebLink refuses.
        const auto linkOf = [](const QMimeData* data) {
            return data && data->hasUrls() && !data->urls().isEmpty() ? data->urls().first().toString()
                                                                      : (data ? data->text().trimmed() : QString());
        };
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto* drag = static_cast<QDropEvent*>(event);
            if (acceptsDroppedLink(linkOf(drag->mimeData()))) {
                drag->setDropAction(Qt::CopyAction);
                drag->accept();
            } else {
                drag->ignore();
            }
            return true;
        }
        if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            if (dropLink(linkOf(drop->mimeData()))) {
                drop->acceptProposedAction();
            }
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
