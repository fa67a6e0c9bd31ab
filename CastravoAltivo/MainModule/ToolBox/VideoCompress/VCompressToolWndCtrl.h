#pragma once

#include "Foundation/ThemeKit/ThemeColor.h"
#include "MainModule/LoadMedia/MediaLoaderCtrDelegate.h"
#include "MainModule/ToolBox/VideoCompress/DragView.h"
#include "MainModule/ToolBox/VideoCompress/VCompressSettingViewCtrlDelegate.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

class BackgroundView;
class IM_ConvertTask;
class IM_ConvertTaskDelegate;
class IM_MediaItem;
class MediaLoaderCtr;
class MGHoverButton;
class QLabel;
class QLineEdit;
class ResponseView;
class ThinProgressView;
class VCompressSettingViewCtrl;
class ZRKBox;

// The folder compressed videos go to: the folder stored under "kVideoCompressOutputPathKey", else
// "<videos>/Ostrelle Castravo/Compressed" (the shell makes it at start).
QString compressOutputPath();
void setDefCompressOutputPath(const QString& path);

// The "Compress Video" tool: one video, a target size, format and resolution from the embedded
// settings view, converted by the engine in a worker process into the chosen folder, with progress
// and the result in the window. Run modally with runModal. The engine calls its task delegates on
// the GUI thread. GUI thread only.
class VCompressToolWndCtrl : public QDialog,
                             public MediaLoaderCtrDelegate,
                             public DragViewDelegate,
                             public VCompressSettingViewCtrlDelegate {
    Q_OBJECT
public:
    enum class WindowState { Normal, Prepare, Convert, Success, Failed };
    enum class BottomPage { Normal, Success, Failed };
    // Makes the conversion task (the engine's by default); null when it cannot.
    using TaskFactory = std::function<std::shared_ptr<IM_ConvertTask>(
        std::shared_ptr<IM_MediaItem> item, const QString& outputFile, std::weak_ptr<IM_ConvertTaskDelegate> delegate)>;
    // The one-folder chooser of "Choose"; answers the folder or an empty text.
    using FolderChooser = std::function<QString(QWidget* parent, const QString& startFolder)>;

    static constexpr int kWidth = 640;
    static constexpr int kContentHeight = 440;
    static constexpr int kBottomHeight = 60;
    static inline const QString kMaskViewIdentifier = QStringLiteral("contentBox.contentView.maskView");

    explicit VCompressToolWndCtrl(QWidget* parent = nullptr);
    ~VCompressToolWndCtrl() override;

    // Centres the window over the application's main window and runs it until it closes.
    int runModal();

    void setTaskFactory(TaskFactory factory) { m_taskFactory = std::move(factory); }
    void setFolderChooser(FolderChooser chooser) { m_folderChooser = std::move(chooser); }

    // Actions.
    void clickAddFileBtn();
    void clickBtnChooseOutput();
    void clickBtnCompress();
    void clickBtnDone();
    void clickBtnShowInFinder();
    void clickBtnRetry();

    // Delegates.
    void dragViewDidDragEnd(DragView* view, const QStringList& files) override;
    void importFileDidEnd(MediaLoaderCtr* loader, const QVariantList& result, const QVariantList& cancelFiles) override;
    void formatDidChange(VCompressSettingViewCtrl* sender) override;
    void didClickPreview(VCompressSettingViewCtrl* /*sender*/) override {}
    void mediaConvertStartTask(IM_ConvertTask& task);
    void mediaConvertProgressTask(IM_ConvertTask& task);
    void mediaConvertEndTask(IM_ConvertTask& task);

    // LoadVideo: the loaded item becomes the current one.
    void setCurrentItem(const std::shared_ptr<IM_MediaItem>& item);
    void flush();
    // The format application (automatic FourCC matching on) and its general form.
    void setConverterFormat(IM_MediaItem& item, int32_t formatID);
    void changeItemCtrlEncParam(IM_MediaItem& item, int32_t formatID, bool useAutoMatchfourCC);
    bool isMediaItemLossless(IM_MediaItem& item, bool useAutoMatchfourCC);

    // Convert.
    void adjustMediaItem(IM_MediaItem& item, const QVariantMap& compressionInfo);
    // Gives the item the first free output title in `folder`: "<title>.<ext>" or, when taken,
    // "<base>(N).<ext>" for N from 1, where base drops a trailing "(digits)".
    void autoRenameMediaItem(IM_MediaItem* item, const QString& folder);
    void flushTask();
    // The window in a state of the table; also called by flushTask.
    void becomeNormalState();
    void becomePrepareState();
    void becomeConvertState();
    void becomeSuccessState();
    void becomeFailedState();
    // Whether the task of a format's category gets web-MP4 repair (exact titles).
    static bool needsHttpMp4Repair(const QString& categoryTitle);
    // The source panel's format word: the extension upper case, cut at ":", "IFO" shown as "VOB".
    static QString sourceFormatText(const QString& path);
    // An output title with ":" and "/" made "-".
    static QString safeOutputTitle(const QString& title);

    // Parts, for tests and the gallery.
    std::shared_ptr<IM_MediaItem> mediaItem() const { return m_mediaItem; }
    std::shared_ptr<IM_ConvertTask> convertTask() const { return m_convertTask; }
    VCompressSettingViewCtrl* settingViewCtrl() const { return m_settingViewCtrl; }
    MediaLoaderCtr* mediaLoader() const { return m_mediaLoader; }
    DragView* dragView() const { return m_dragView; }
    ResponseView* contentPage() const { return m_contentPage; }
    QWidget* contentBox() const { return m_contentBox; }
    QWidget* progressPage() const { return m_progressPage; }
    ThinProgressView* progressBar() const { return m_progressBar; }
    QLabel* progressLabel() const { return m_lblProgress; }
    MGHoverButton* btnCompress() const { return m_btnCompress; }
    MGHoverButton* btnAddFile() const { return m_btnAddFile; }
    QLineEdit* inputPathField() const { return m_txtInputPath; }
    QLineEdit* outputPathField() const { return m_txtOutputPath; }
    QLabel* formatLabel() const { return m_lblFormat; }
    QLabel* resolutionLabel() const { return m_lblResolution; }
    QLabel* fileSizeLabel() const { return m_lblFileSize; }
    QLabel* lengthLabel() const { return m_lblLength; }
    WindowState windowState() const { return m_state; }
    BottomPage bottomPage() const { return m_bottomPage; }
    QWidget* maskView() const;

protected:
    // The close box and Escape: refused while a task waits or converts and the user keeps it.
    void reject() override;

private:
    class TaskBridge;

    void buildWindow();
    void buildAddPage();
    void buildContentPage();
    void buildBottomBox();
    void showBottomPage(BottomPage page);
    void addMask();
    void removeMask();
    void showProgressPage();
    void removeProgressPage();
    void setProgressResult(const QString& text, const ThemeColor& color);
    // Pauses the task and asks "Are you sure you want to cancel converting?"; true when the user
    // cancelled it (the task then ends), false when it resumed.
    bool askCancelConverting();
    bool windowShouldClose();
    void warnNoWritePrivilege();

    VCompressSettingViewCtrl* m_settingViewCtrl = nullptr;
    MediaLoaderCtr* m_mediaLoader = nullptr;
    std::shared_ptr<IM_MediaItem> m_mediaItem;
    std::shared_ptr<IM_ConvertTask> m_convertTask;
    // The size chosen for the running compression, bytes; a result above it by more than
    // kTargetTolerance says so on the success page.
    int64_t m_targetBytes = 0;
    static constexpr double kTargetTolerance = 1.1;
    std::shared_ptr<IM_ConvertTaskDelegate> m_taskBridge; // a TaskBridge
    TaskFactory m_taskFactory;
    FolderChooser m_folderChooser;
    WindowState m_state = WindowState::Normal;
    BottomPage m_bottomPage = BottomPage::Normal;

    QWidget* m_contentBox = nullptr;
    QWidget* m_addPage = nullptr;
    ResponseView* m_contentPage = nullptr;
    MGHoverButton* m_btnAddFile = nullptr;
    QLabel* m_lblAddTip = nullptr;
    DragView* m_dragView = nullptr;
    ZRKBox* m_sourceBox = nullptr;
    QLabel* m_lblChooseFile = nullptr;
    QLabel* m_lblSource = nullptr;
    QLineEdit* m_txtInputPath = nullptr;
    MGHoverButton* m_btnChooseFile = nullptr;
    QLabel* m_lblFormat = nullptr;
    QLabel* m_lblResolution = nullptr;
    QLabel* m_lblFileSize = nullptr;
    QLabel* m_lblLength = nullptr;
    ZRKBox* m_compressBox = nullptr;
    QLabel* m_lblOutput = nullptr;
    QLineEdit* m_txtOutputPath = nullptr;
    MGHoverButton* m_btnChooseOutput = nullptr;
    BackgroundView* m_bottomBox = nullptr;
    QWidget* m_normalPage = nullptr;
    QWidget* m_successPage = nullptr;
    QWidget* m_failedPage = nullptr;
    MGHoverButton* m_btnCompress = nullptr;
    MGHoverButton* m_btnDone = nullptr;
    MGHoverButton* m_btnShowInFinder = nullptr;
    MGHoverButton* m_btnRetry = nullptr;
    QWidget* m_progressPage = nullptr;
    ThinProgressView* m_progressBar = nullptr;
    QLabel* m_lblProgress = nullptr;
};
