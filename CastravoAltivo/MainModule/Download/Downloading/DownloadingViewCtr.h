#pragma once

#include "DataModule/Download/Controller/DLoadingItemViewCtrDelegate.h"
#include "DataModule/Download/View/DownloadTableViewDataSource.h"
#include "DataModule/Download/View/DownloadTableViewMouseListener.h"
#include "Drayfen/MediaDownloadTaskObserver.h"
#include "Drayfen/QVMediaDownloadTaskDispatcherDelegate.h"
#include "MainModule/Download/Downloading/DownloadingAddPlan.h"
#include "Menvoy/CMMenu.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>

class DLoadingItemViewCtr;
class DownloadNode;
class DownloadTableView;
class DownloadingActionViewCtrl;
class DownloadingViewCtrDelegate;
class IntroduceViewCtrl;
class MGHoverButton;
class QVMediaDownloadTask;
class QVMediaDownloadTaskDispatcher;
class QWidget;

// The downloading list of the download page: the only owner of the download engine's dispatcher.
// It turns each link into an engine request (one video, a playlist, the video site's automatic
// mode or the options dialog), keeps the unfinished tasks as DownloadNode records with
// collapsible playlists, shows a row per visible node, and hands each finished task to its
// delegate. The list only mirrors the engine: nodes come and go with the engine's messages. It owns
// its view, built in code. GUI thread; the engine calls back there.
class DownloadingViewCtr : public QObject,
                           public QVMediaDownloadTaskDispatcherDelegate,
                           public MediaDownloadTaskObserver,
                           public DLoadingItemViewCtrDelegate,
                           public DownloadTableViewDataSource,
                           public DownloadTableViewMouseListener,
                           public CMMenuOwner,
                           public CMMenuDelegate {
    Q_OBJECT
public:
    using TaskPtr = std::shared_ptr<QVMediaDownloadTask>;
    using NodePtr = std::shared_ptr<DownloadNode>;
    // Makes the dispatcher from the two tool paths ("download-nimbrel", "download-ffmpeg").
    using DispatcherFactory = std::function<std::shared_ptr<QVMediaDownloadTaskDispatcher>(const QVariantMap&)>;
    // Runs the options dialog for a link with the dispatcher; the default is MediaOptionsWndCtrl.
    using OptionsDialogRunner = std::function<DownloadingDialogAnswer(
        QVMediaDownloadTaskDispatcher&, const QString& url, const QString& browser, TaskPtr* analysedTask)>;

    static constexpr int kRowHeight = 81;
    static constexpr int kHeadRowHeight = 117;

    // The factory lists made from now on use; none puts the engine's own back (tools beside the
    // executable).
    static void setDispatcherFactory(DispatcherFactory factory);
    static void setOptionsDialogRunner(OptionsDialogRunner runner);

    explicit DownloadingViewCtr(QObject* parent = nullptr);
    ~DownloadingViewCtr() override;

    QWidget* view() const;
    DownloadTableView* tableView() const { return m_tableView; }
    // Not owned.
    DownloadingViewCtrDelegate* delegate() const { return m_delegate; }
    void setDelegate(DownloadingViewCtrDelegate* delegate) { m_delegate = delegate; }
    // The finished list's count of a playlist's finished members; asked for playlist head rows.
    void setFinishedCountProvider(std::function<int32_t(const QString& playlistID)> provider)
    {
        m_finishedCount = std::move(provider);
    }
    QVMediaDownloadTaskDispatcher* mediaDownloadDispatcher();

    // Adding links. Each answers the engine task, or null when nothing was added.
    TaskPtr addMediaDownloadTask(const QString& url, const QVariantMap& params, bool isShowOptions = false,
                                 bool isNOPlaylist = false);
    QList<TaskPtr> addMediaDownloadTasks(const QList<QVariantMap>& entries, const QString& pageUrl,
                                         const QVariantMap& params);

    // Queries.
    int tasksCount() const { return int(m_downloadTaskNodeArray.size()); }
    int downloadingTaskCount() const;
    bool isAnyTaskRunning() const;
    bool isAnyTaskDownloading() const;
    bool isHasDownloaded(const QString& url) const;
    bool seleteDownloadItemByUrl(const QString& url);
    bool isPauseAllEnabled() const;
    bool isResumeAllEnabled() const;
    QString downloadingContextDescription() const;
    // Points the items of the main menu's "Download" menu (by tag) at the list; nothing calls it.
    void setDownloadMenuTargets(class QMenu* menu);
    const QList<NodePtr>& downloadTaskNodeArray() const { return m_downloadTaskNodeArray; }
    const QList<NodePtr>& displayNodeArray() const { return m_displayNodeArray; }
    const QList<NodePtr>& playlistNodeArray() const { return m_playlistNodeArray; }
    std::shared_ptr<CMMenu> cmMenu() const { return m_cmMenu; }
    IntroduceViewCtrl* introduceViewCtrl() const { return m_introduceViewCtrl; }
    DownloadingActionViewCtrl* downloadingActionViewCtrl() const { return m_downloadingActionViewCtrl; }
    MGHoverButton* pauseAllButton() const { return m_pauseAllButton; }
    MGHoverButton* resumeAllButton() const { return m_resumeAllButton; }
    // Moves Pause All and Resume All into the page's header band (the list keeps driving their
    // enabled state); the list's own bar goes and the table takes the whole view.
    void placeAllButtonsIn(QWidget* host);

    // Commands.
    void pauseAll();
    void resumeAll();
    void clickRetryAllMenuItem();
    void clickPauseMenuItem();
    void clickResumeMenuItem();
    void clickDeleteMenuItem();
    void clickDeleteAllMenuItem();
    void clickCopyUrlMenuItem();
    void clickGotoPageMenuItem();
    void clickExpandMenuItem();
    void clickCollapseMenuItem();
    void clickPriorityMenuItem();
    void setTurboModeState(bool on);
    void refreshDownloadingItem();
    void updateUi();
    void checkDownloadDestPath();
    void preferencesDidUpdate();
    // The engine settings as the application's settings give them now.
    static QVariantMap enginePreferences();
    // Whether a dragged link may be dropped here: http or https, no modal window, no sheet.
    bool acceptsDroppedLink(const QString& link) const;
    bool dropLink(const QString& link);

    // DLoadingItemViewCtrDelegate.
    void downloadingTaskWillDelete(const NodePtr& node) override;
    void downloadingTaskWillPausePlaylist(const NodePtr& node) override;
    void downloadingTaskWillResumePlaylist(const NodePtr& node) override;

    // QVMediaDownloadTaskDispatcherDelegate.
    bool isPlaylistCouldAnalyst(const QString& url, const QVariantMap& params) override;
    void mediaDownloadTaskDidAdded(const TaskPtr& task) override;
    void mediaDownloadTasksDidAdd(const QList<TaskPtr>& tasks) override;
    void mediaDownloadTaskDidLoad(const TaskPtr& task) override;
    void mediaDownloadTaskWillbeRemoved(const TaskPtr& task) override;
    void mediaDownloadTaskDidFinished(const TaskPtr& task) override;
    void drayfenUpdateDidComplete2(const QString& info) override;

    // MediaDownloadTaskObserver.
    void mediaDownloadSniffingDidFailed(QVMediaDownloadTask* task, const QString& error) override;
    void mediaDownloadDownloadDidFailed(QVMediaDownloadTask* task, const QString& error) override;
    void mediaDownloadDownloadDidFinished(QVMediaDownloadTask* task) override;

    // DownloadTableViewDataSource.
    int numberOfRowsInTableView(DownloadTableView* table) override;
    QWidget* tableViewViewForRow(DownloadTableView* table, int row) override;
    int tableViewHeightOfRow(DownloadTableView* table, int row) override;

    // DownloadTableViewMouseListener.
    void tableViewMouseMoved(DownloadTableView* table, const QPointF& position) override;
    void tableViewMouseExited(DownloadTableView* table) override;

    // CMMenuOwner, CMMenuDelegate.
    void onCMMenuItemPerformAction(CMMenuItem* item) override;
    bool validateCMMenuItem(CMMenuItem* item) override;

    // Whether deleting tasks of these statuses asks first: only while the setting is on and some
    // task is analysing, waiting for or running its download, paused or finishing (1, 4, 5, 6, 8).
    static bool deleteAsksFirst(bool alertSetting, const QList<int32_t>& statuses);
    // The tasks a menu delete takes for the selected rows, and a row delete for its node.
    QList<TaskPtr> tasksToDeleteForSelection() const;
    QList<TaskPtr> tasksToDeleteForRow(const NodePtr& node) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildView();
    void buildMenu();
    void addDownloadNodeWithTask(const TaskPtr& task);
    void removeNodeOfTask(const TaskPtr& task);
    // A head's task and, for a collapsed group, its other shown members' tasks.
    QList<TaskPtr> playlistTasksOf(const NodePtr& node) const;
    NodePtr nodeOfTask(const QVMediaDownloadTask* task) const;
    void takeRowViewsOut();
    void scrollToLastRow();
    void deleteTasks(const std::optional<QList<TaskPtr>>& tasks, const QString& alertKey, int32_t dialogType);
    QList<NodePtr> selectedNodes() const;
    void usageEvent(const QVMediaDownloadTask& task, const QString& label);
    bool windowBlocked() const;
    void layoutView();

    QPointer<QWidget> m_view;
    DownloadTableView* m_tableView = nullptr;
    MGHoverButton* m_pauseAllButton = nullptr;
    MGHoverButton* m_resumeAllButton = nullptr;
    QWidget* m_bottomBar = nullptr;
    DownloadingViewCtrDelegate* m_delegate = nullptr;
    std::function<int32_t(const QString&)> m_finishedCount;
    QList<NodePtr> m_downloadTaskNodeArray;
    QList<NodePtr> m_displayNodeArray;
    QList<NodePtr> m_playlistNodeArray;
    IntroduceViewCtrl* m_introduceViewCtrl = nullptr;
    std::shared_ptr<QVMediaDownloadTaskDispatcher> m_mediaDownloadDispatcher;
    DownloadingActionViewCtrl* m_downloadingActionViewCtrl = nullptr;
    std::shared_ptr<CMMenu> m_cmMenu;
    // Rows of removed tasks, kept until the current message has returned.
    QList<std::shared_ptr<DLoadingItemViewCtr>> m_retiredRows;
    bool m_isTaskAdd = false;
};
