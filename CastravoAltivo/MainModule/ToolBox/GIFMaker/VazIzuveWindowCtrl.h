#pragma once

#include "Foundation/CocoaControl/View/BackgroundView.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "MainModule/ToolBox/GIFMaker/PhotoMakerViewCtrl.h"

#include <QDialog>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class CircleImageView;
class CustomBox;
class FSTabIndicator;
class MGHoverButton;
class MGProgressIndicator;
class QLabel;
class QTemporaryDir;
class VideoMakerViewCtrl;

// The "GIF Maker" window: a video tab and a photos tab, Add, Create GIF, and the generation of the
// GIF by the Animora tool from the current tab's frames. Modal; built in code. Each opening starts
// from nothing but the two folder settings and the process-wide name counter.
//
// Threads: a GUI-thread object. Photo preparation and the generation run on the global thread
// pool and report through MainQueue; they read no widget (what they need is copied when they are
// queued). The tool runs as a child process with an argument list, never through a shell.
class VazIzuveWindowCtrl : public QDialog, public PhotoMakerWindow {
    Q_OBJECT
public:
    static constexpr int kWidth = 720;
    static constexpr int kHeadHeight = 44;
    static constexpr int kContentHeight = 440;
    static constexpr int kBottomHeight = 60;
    static constexpr double kStartProgress = 5.0;
    static constexpr int kSuccessHoldMs = 1000;
    static constexpr int kFailureHoldMs = 3000;
    // How long one run of the tool may take before it is stopped and the run fails.
    static constexpr int kToolTimeoutMs = 5 * 60 * 1000;

    enum TabType { VideoTab = 0, PhotosTab = 1 };

    // The file chooser of Add: the chosen files, or none for Cancel.
    using OpenPanel = std::function<QStringList(QWidget* parent, const QString& startFolder,
                                                const QStringList& extensions, bool multiple)>;
    // The save chooser of Create GIF: the chosen path, or an empty text for Cancel.
    using SavePanel = std::function<QString(QWidget* parent, const QString& folder, const QString& proposedName)>;

    explicit VazIzuveWindowCtrl(QWidget* parent = nullptr);
    ~VazIzuveWindowCtrl() override;

    // Centres the window over `rect` (no special case for an empty one), shows the tab of the show
    // type and runs it modally; answers 0 when it closes.
    int runModalWithRect(const QRect& rect);
    // The same, except that an empty rectangle centres the window on the screen.
    int runModal(const QRect& rect);
    // 1 opens on the photos tab, anything else on the video tab.
    void setShowType(int type) { m_showType = type == PhotosTab ? PhotosTab : VideoTab; }
    int showType() const { return m_showType; }
    // Stops both previews and lets the tabs go; the window is then only closed and destroyed.
    void dispose();

    void setOpenPanel(OpenPanel panel) { m_openPanel = std::move(panel); }
    void setSavePanel(SavePanel panel) { m_savePanel = std::move(panel); }
    // The GIF writer run; by default "Animora" beside the executable (or in ../bin).
    void setToolPath(const QString& path) { m_toolPath = path; }
    static QString defaultToolPath();

    // Actions.
    void addAction();
    void videoToGifAction();
    void photoToGifAction();
    void createGifAction();
    void disableCrateBtn() override;
    // The busy look while photos are prepared: Add, the tabs and Create GIF disabled.
    void startLoading();
    void stopLoading();

    // "<folder>/<stem>_NNNNNN.<ext>" with the first number of the process-wide counter that names
    // no file there; every number tried is used up. Makes the folder when missing. Any thread.
    static QString renamePath(const QString& folder, const QString& fileName);
    // The window frame centred over `rect` by the integer rule.
    static QPoint centredOrigin(const QRect& rect, const QSize& window);
    // The JPEG frame of one photo in `folder`, named after entry `serial` and the photo's name;
    // empty when the photo cannot be read or written. Any thread; one lock for all calls.
    static QString prepareThumbnailWithPhotoPath(const QString& photoPath, const QString& folder, int serial);

    // State, for tests and the gallery.
    bool isCreateFinish() const { return m_isCreateFinish; }
    int seleteTabType() const { return m_seleteTabType; }
    bool isLoading() const { return m_loading; }
    double progressValue() const;
    QString progressText() const;
    QString gifNamePath() const { return m_gifNamePath; }
    QString photoSavePath() const { return m_photoSavePath; }
    QString photoOpenPath() const { return m_photoOpenPath; }
    VideoMakerViewCtrl* videoMaker() const { return m_videoMaker; }
    PhotoMakerViewCtrl* photoMaker() const { return m_photoMaker; }
    MGHoverButton* addButton() const { return m_addButton; }
    MGHoverButton* createButton() const { return m_createButton; }
    MGHoverButton* videoTabButton() const { return m_videoTabButton; }
    MGHoverButton* photosTabButton() const { return m_photosTabButton; }
    FSTabIndicator* tabIndicator() const { return m_tabIndicator; }
    QWidget* loadingView() const { return m_loadingView; }
    QWidget* progressWindow() const { return m_progressWindow; }
    QWidget* overlayView() const { return m_overlayView; }
    QString sessionFolder() const;

signals:
    // Every change of the progress bar, with the text shown (GUI thread).
    void progressDidChange(double value, const QString& text);
    // The result of a generation is shown: 0 success, -1 no job file, -3 no GIF.
    void generationDidEnd(int result);
    // The progress window went away after the result.
    void progressWindowDidDetach();
    // A batch of photos was added (or none could be).
    void photosDidLoad(int added);

protected:
    // The close box and Escape (QDialog's close goes through here): refused while a GIF is made.
    void reject() override;

private:
    struct GenerationJob;
    void buildWindow();
    void showView();
    void selectTab(int tab);
    bool windowShouldClose();
    bool currentTabHasMaterial() const;
    void setButtonColor(MGHoverButton* button, const ThemeColor& color);
    void updateProgress(double step, bool isSync = false);
    void addOverlayView();
    void popUpUserTip(const QString& text, bool isSucc);
    void itemDownloadFinish(int result);
    void detachChildWin(bool isSucc);
    static int generateGIF(const GenerationJob& job, const std::function<void(double)>& progress, QString* gifPath);
    QString setAttributeText(const QString& text, const QStringList& keys) const;

    // Parts.
    BackgroundView* m_background = nullptr;
    CustomBox* m_headBox = nullptr;
    CustomBox* m_bottomBox = nullptr;
    BackgroundView* m_titleLineView = nullptr;
    BackgroundView* m_titleBottomLine = nullptr;
    MGHoverButton* m_addButton = nullptr;
    MGHoverButton* m_videoTabButton = nullptr;
    MGHoverButton* m_photosTabButton = nullptr;
    MGHoverButton* m_createButton = nullptr;
    FSTabIndicator* m_tabIndicator = nullptr;
    BackgroundView* m_contentBox = nullptr;
    QWidget* m_loadingView = nullptr;
    CircleImageView* m_loadingImage = nullptr;
    QLabel* m_loadingText = nullptr;
    BackgroundView* m_overlayView = nullptr;
    QWidget* m_progressWindow = nullptr;
    QLabel* m_progressText = nullptr;
    MGProgressIndicator* m_progressBar = nullptr;

    VideoMakerViewCtrl* m_videoMaker = nullptr;
    PhotoMakerViewCtrl* m_photoMaker = nullptr;

    bool m_isCreateFinish = true;
    bool m_loading = false;
    int m_seleteTabType = VideoTab;
    int m_showType = VideoTab;
    int m_frameSerial = 0;
    QString m_photoOpenPath;
    QString m_photoSavePath;
    QString m_gifNamePath;
    QString m_toolPath;
    // Photo frames of this opening, 0700 under the private runtime folder; removed with the window.
    std::unique_ptr<QTemporaryDir> m_sessionDir;
    OpenPanel m_openPanel;
    SavePanel m_savePanel;
};
