/*
 * Declares the controller that ties one download task to the widgets showing it. Messages reach it
 * from three sides: the task through the MediaDownloadTaskObserver overrides, the lent hover bar
 * through downloadingActionChangedWithType, and direct calls through the display and click
 * methods. Drawing is meant to pass through one value, a DLoadingItemLook, which both applyLook
 * and the private show and apply deal in, so the look can be worked out apart from the widgets.
 * Requests that concern the list, such as deleting or pausing a whole playlist, have their
 * counterpart in DLoadingItemViewCtrDelegate.
 */
#pragma once

#include "DataModule/Download/Controller/DLoadingItemLook.h"
#include "DataModule/Download/Controller/DownloadingActionDelegate.h"
#include "Drayfen/MediaDownloadTaskObserver.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>

class DLoadingItemViewCtrDelegate;
class DownloadNode;
class DownloadingActionViewCtrl;
class HMClickTextField;
class MGAnimationView;
class MGHoverButton;
class MGProgressIndicator;
class MTImageView;
class QFrame;
class QLabel;
class QVMediaDownloadTask;
class QVUrlLabel;
class QWidget;

// One row of the downloading list: thumbnail, site icon, title, a status line with sizes, speed
// and time left, the progress bar and the buttons of the task's status; the first row of a
// playlist also carries the playlist's header. It observes its task and redraws from each message
// through DLoadingItemLookFor; it owns its widget (`view()`), built in code. The node owns the row;
// the task is the node's. GUI thread.
class DLoadingItemViewCtr : public QObject, public MediaDownloadTaskObserver, public DownloadingActionDelegate {
    Q_OBJECT
public:
    // Heights in pixels that belong together: a header row is a plain row with the playlist box on
    // top, 81 + 36 = 117. Changing one means changing the others to keep that sum.
    static constexpr int kRowHeight = 81;
    static constexpr int kHeaderRowHeight = 117;
    static constexpr int kPlaylistBoxHeight = 36;

    // The row keeps just a weak reference to the node, because the node owns the row and a shared
    // one would keep both alive for good.
    explicit DLoadingItemViewCtr(const std::shared_ptr<DownloadNode>& node, QObject* parent = nullptr);
    ~DLoadingItemViewCtr() override;

    // Null once the widget has been destroyed, for instance together with a parent widget, since
    // m_view is a QPointer.
    QWidget* view() const;
    // The raw pointer stays valid while the row holds its shared reference; a caller that keeps it
    // longer needs its own.
    QVMediaDownloadTask* task() const { return m_task.get(); }
    // Empty once the node is gone, so the result must be tested before use.
    std::shared_ptr<DownloadNode> downloadNode() const { return m_node.lock(); }
    // Not owned.
    DLoadingItemViewCtrDelegate* delegate() const { return m_delegate; }
    // The pointer is stored as it is and nothing clears it when the delegate dies, so whoever sets
    // it must set null before destroying the delegate.
    void setDelegate(DLoadingItemViewCtrDelegate* delegate) { m_delegate = delegate; }
    int32_t finishCount() const { return m_finishCount; }
    void setFinishCount(int32_t count) { m_finishCount = count; }
    QString thumbnailPath() const { return m_thumbnailPath; }
    // Stores the path and nothing more; the picture on screen does not change through this call.
    void setThumbnailPath(const QString& path) { m_thumbnailPath = path; }
    QString webIconPath() const { return m_webIconPath; }
    void setWebIconPath(const QString& path) { m_webIconPath = path; }
    bool isSupportTurbo() const { return m_isSupportTurbo; }

    // What the row knows of `task` now; `loginSites` and the YouTube test from Info.plist.
    static DLoadingTaskFacts factsOf(const QVMediaDownloadTask& task);

    // Shows what the look says (the observer messages come here through DLoadingItemLookFor).
    void applyLook(const DLoadingItemLook& look) { apply(look); }
    // The display methods write to the row's widgets, so they belong on the GUI thread like the
    // rest of the class.
    void displayWithMediaDownloadTask();
    void displayWithDownloadNode(const std::shared_ptr<DownloadNode>& node);
    void setDisplayWithPlaylistNode();
    // Lends the list's hover bar to this row (not owned).
    void addActionView(DownloadingActionViewCtrl* bar);
    // The bar moves between rows, so a row that was once lent it may no longer have it; this tells
    // whether it does now.
    bool holdsActionView() const;
    void setButtonStateWithTaskState(int32_t status);

    // Commands.
    void clickPause();
    void clickResume();
    void clickRetry();
    void clickStop();
    void clickDelete();
    void clickPlaylistPause();
    void clickPlaylistResume();
    void clickPlaylistRetry();
    void clickDisclosure();
    // The click methods are public, so a command can be run from code or a test without a mouse
    // event.
    void clickStartRecord();

    // DownloadingActionDelegate.
    void downloadingActionChangedWithType(int32_t type) override;

    // MediaDownloadTaskObserver.
    void mediaDownloadDownloadDidReset(QVMediaDownloadTask* task) override;
    void mediaDownloadSniffingDidStarted(QVMediaDownloadTask* task) override;
    void mediaDownloadSniffingInProgress(QVMediaDownloadTask* task, int32_t percent) override;
    void mediaDownloadSniffingDidCanceled(QVMediaDownloadTask* task) override;
    void mediaDownloadSniffingDidCompleted(QVMediaDownloadTask* task) override;
    void mediaDownloadSniffingDidFailed(QVMediaDownloadTask* task, const QString& error) override;
    void mediaDownloadDownloadDidStarted(QVMediaDownloadTask* task) override;
    void mediaDownloadDownloadingWithSpeed(QVMediaDownloadTask* task, int64_t bytesPerSecond) override;
    void mediaDownloadDownloadWillPause(QVMediaDownloadTask* task) override;
    void mediaDownloadDownloadDidPaused(QVMediaDownloadTask* task) override;
    void mediaDownloadDownloadDidCanceled(QVMediaDownloadTask* task) override;
    void mediaDownloadDownloadDidCompleted(QVMediaDownloadTask* task) override;
    void mediaDownloadDownloadDidFinished(QVMediaDownloadTask* task) override;
    void mediaDownloadDownloadDidFailed(QVMediaDownloadTask* task, const QString& error) override;

    // Parts, for the list and for tests.
    MGHoverButton* pauseButton() const { return m_pauseButton; }
    MGHoverButton* resumeButton() const { return m_resumeButton; }
    MGHoverButton* retryButton() const { return m_retryButton; }
    MGHoverButton* stopButton() const { return m_stopButton; }
    MGHoverButton* deleteButton() const { return m_deleteButton; }
    MGProgressIndicator* progressIndicator() const { return m_progressIndicator; }
    QLabel* titleField() const { return m_titleField; }
    QVUrlLabel* downloadStatusField() const { return m_downloadStatusField; }
    QLabel* progressField() const { return m_progressField; }
    MTImageView* thumbnailView() const { return m_thumbnailView; }
    QLabel* webIconView() const { return m_webIconView; }
    QLabel* turbroIco() const { return m_turbroIco; }
    QFrame* playlistbox() const { return m_playlistbox; }
    QWidget* playlistInfoBox() const { return m_playlistInfoBox; }
    QWidget* videoInfoBox() const { return m_videoInfoBox; }
    QLabel* playlistCountLable() const { return m_playlistCountLable; }
    QFrame* playlistCountbox() const { return m_playlistCountbox; }
    QLabel* firstTitleField() const { return m_firstTitleField; }
    QLabel* secondTitleField() const { return m_secondTitleField; }
    QLabel* taskInfoField() const { return m_taskInfoField; }
    MGHoverButton* pausePlaylistButton() const { return m_pausePlaylistButton; }
    MGHoverButton* resumePlaylistButton() const { return m_resumePlaylistButton; }
    MGHoverButton* retryPlaylistButton() const { return m_retryPlaylistButton; }
    MGHoverButton* disclosureButton() const { return m_disclosureButton; }
    MGAnimationView* animationView() const { return m_animationView; }
    QWidget* contentView() const { return m_contenView; }
    QFrame* subtitleBox() const { return m_subtitleBox; }

protected:
    // Qt calls this for objects that have the row installed as their event filter. Returning true
    // swallows the event, so whatever is not meant to be stopped must yield false.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildView();
    void awakeFromNib();
    // Speed and number default to 0, so a message that carries no figure can be shown by its
    // callback code alone.
    void show(DLoadingCallback callback, int64_t speed = 0, int32_t number = 0);
    void apply(const DLoadingItemLook& look);
    void setThumbnailAndIcon();
    void placeSpeedUpMark();
    void placeActionView();
    void placeContent(int originY);
    void placeThumbnail(bool member);
    void setDisclosureState(bool expanded);
    std::shared_ptr<DownloadNode> groupNode() const;
    bool isCollapsedHead() const;

    // A QPointer turns null by itself when the widget is deleted. The plain child pointers further
    // down do not, so test this one before touching them after the view may have gone.
    QPointer<QWidget> m_view;
    std::weak_ptr<DownloadNode> m_node;
    // Shared ownership keeps the task alive for as long as the row refers to it, even if the node
    // lets go of it first.
    std::shared_ptr<QVMediaDownloadTask> m_task;
    DLoadingItemViewCtrDelegate* m_delegate = nullptr;
    // The bar is borrowed; the QPointer reads as null after its owner deletes it, which keeps the
    // row from using a dead object.
    QPointer<DownloadingActionViewCtrl> m_actionCtrl;
    bool m_isDefautThum = true;
    bool m_isDefautIcon = true;
    bool m_isSupportTurbo = false;
    int32_t m_finishCount = 0;
    // Integer offset kept as state, so a later layout pass can use the same value again.
    int m_contentOriginY = 0;
    QString m_thumbnailPath;
    QString m_webIconPath;

    // All owned by m_view.
    QWidget* m_contenView = nullptr;
    // These start as null, which holds until the view has been built.
    MTImageView* m_thumbnailView = nullptr;
    QWidget* m_videoInfoBox = nullptr;
    QLabel* m_webIconView = nullptr;
    QLabel* m_titleField = nullptr;
    QVUrlLabel* m_downloadStatusField = nullptr;
    QLabel* m_progressField = nullptr;
    QLabel* m_warningField = nullptr;
    QFrame* m_subtitleBox = nullptr;
    QLabel* m_subtitleText = nullptr;
    MGHoverButton* m_deleteButton = nullptr;
    MGHoverButton* m_pauseButton = nullptr;
    MGHoverButton* m_retryButton = nullptr;
    MGHoverButton* m_resumeButton = nullptr;
    MGHoverButton* m_stopButton = nullptr;
    QFrame* m_bottomLine = nullptr;
    MGProgressIndicator* m_progressIndicator = nullptr;
    QLabel* m_resolutionTextField = nullptr;
    QWidget* m_playlistInfoBox = nullptr;
    MGHoverButton* m_pausePlaylistButton = nullptr;
    MGHoverButton* m_resumePlaylistButton = nullptr;
    MGHoverButton* m_retryPlaylistButton = nullptr;
    QLabel* m_firstTitleField = nullptr;
    QLabel* m_secondTitleField = nullptr;
    QLabel* m_taskInfoField = nullptr;
    QFrame* m_playlistbox = nullptr;
    HMClickTextField* m_playlistNameTxtField = nullptr;
    MGHoverButton* m_disclosureButton = nullptr;
    MGAnimationView* m_animationView = nullptr;
    QFrame* m_linebox = nullptr;
    QFrame* m_playlistCountbox = nullptr;
    QLabel* m_playlistCountLable = nullptr;
    QLabel* m_turbroIco = nullptr;
};
