#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class FormatItem;
class IM_ConvertTask;
class IM_ConvertTaskDelegate;
class MaskView;
class MGHoverButton;
class QLabel;
class QLineEdit;
class ResponseView;
class ThinProgressView;
class VRIMageRadioButton;
class ZRKBox;

// The VR converter's page: a source file, one of six VR video modes, one of three headsets (each
// headset is the output format of that number in the catalogue) and an output path; one engine
// task converts the file to an MP4 for the headset, with its progress and result in the tip line.
// While a task runs a cover lies over the settings; the Convert button (then "Cancel") stays
// usable. The engine calls the task's delegate on the GUI thread. GUI thread only.
class VRConvertionViewCtrl : public QObject {
    Q_OBJECT
public:
    // Makes the task for a source file (the engine's file factory by default); null when the
    // source cannot be read as media.
    using TaskFactory = std::function<std::shared_ptr<IM_ConvertTask>(const QString& input, const QString& output,
                                                                      std::weak_ptr<IM_ConvertTaskDelegate> delegate)>;
    // The open panel of "Choose": answers the chosen file or an empty text.
    using OpenPanel = std::function<QString(QWidget* parent)>;
    // The save panel: starts at `startPath` (may be empty); answers the chosen path (its name as
    // typed) or an empty text.
    using SavePanel = std::function<QString(QWidget* parent, const QString& startPath)>;

    static constexpr int kWidth = 640;
    static constexpr int kSettingsHeight = 432;
    static constexpr int kBottomHeight = 72;
    static constexpr int kCoverAnimationMs = 500;
    static inline const QString kOutputExtension = QStringLiteral("mp4");

    // Result codes of convertWithMode.
    enum Result : int {
        ResultStarted = 0,
        ResultEngineRefused = 1,
        ResultNoInput = 2,
        ResultInputMissing = 3,
        ResultNoOutput = 4,
        ResultNoFormat = 5,
        ResultSamePath = 6,
    };

    explicit VRConvertionViewCtrl(QObject* parent = nullptr);
    ~VRConvertionViewCtrl() override;

    // The page, owned by the controller until a window takes it.
    QWidget* view() const { return m_view; }

    void setTaskFactory(TaskFactory factory) { m_taskFactory = std::move(factory); }
    void setOpenPanel(OpenPanel panel) { m_openPanel = std::move(panel); }
    void setSavePanel(SavePanel panel) { m_savePanel = std::move(panel); }

    // Actions.
    void clickLoad();
    void clickSave();
    void clickConvert();
    void clickMode(int32_t tag) { setMode(tag); }
    void clickFormat(uint32_t tag) { setFormat(tag); }

    int32_t mode() const { return m_mode; }
    void setMode(int32_t mode);
    uint32_t format() const { return m_format; }
    void setFormat(uint32_t format);

    void stop();
    void pause();
    void resume();
    uint32_t statu() const { return m_statu; }
    // The status table: tip, button, progress bar and cover for 2, 3, 5, 6 and 7.
    void setStatu(uint32_t statu);
    // Integer percent.
    void setProgress(int32_t percent);
    QString targetPath() const { return m_targetPath; }
    std::shared_ptr<IM_ConvertTask> task() const { return m_task; }

    // Validates in the order of the result table, then starts a task.
    int convertWithMode(int32_t mode, const std::shared_ptr<FormatItem>& format, const QString& input,
                        const QString& output);
    static QString errorText(int result);

    // The folder for new outputs: "VROutputPathKey" (its parent folder when it names a file; the
    // application folder when nothing is there), else the "convertedPath" folder, else the
    // application's Converted folder; made when missing. Empty when it cannot be made.
    static QString userDefaultOutputDir();
    // The first free "<folder>/<base>_VR[n].mp4" for an input file; empty without either.
    static QString rename(const QString& inputPath, const QString& folder);
    // A name without its "_VR" or "_VR<digits>" ending (upper case only).
    static QString stringByDeleteVRSuffix(const QString& name);
    // Whether writing `output` would replace `input`: the same text, the same file after
    // resolving links, dot and doubled separators, or (for an existing output) the same device
    // and inode.
    static bool isSamePath(const QString& input, const QString& output);

    // Engine callbacks.
    void mediaConvertStartTask(IM_ConvertTask& task);
    void mediaConvertProgressTask(IM_ConvertTask& task);
    void mediaConvertEndTask(IM_ConvertTask& task);
    void mediaConvertCanceledTask(IM_ConvertTask& task);

    // Parts, for tests and the gallery.
    QLineEdit* inputField() const { return m_edtInputFilePath; }
    QLineEdit* outputField() const { return m_edtOutputFilePath; }
    MGHoverButton* convertButton() const { return m_btnConvert; }
    MGHoverButton* chooseFileButton() const { return m_btnChooseFile; }
    MGHoverButton* saveFileButton() const { return m_btnSaveFile; }
    QLabel* tipLabel() const { return m_lblTip; }
    ThinProgressView* progressIndicator() const { return m_progressIndicator; }
    ResponseView* responseView() const { return m_responseView; }
    MaskView* viewMask() const;
    VRIMageRadioButton* modeButton(int32_t mode) const;
    VRIMageRadioButton* headsetButton(uint32_t format) const;
    double progressValue() const { return m_progressValue; }

private:
    class TaskBridge;

    void buildView();
    void theme();
    void showCover();
    void removeCover();
    void releaseTask();
    void reveal();
    QRect windowFrame() const;
    void setTip(const QString& text, bool centred, const QColor& color);

    QPointer<QWidget> m_view;
    int32_t m_mode = 1;
    uint32_t m_format = 0;
    uint32_t m_statu = 0;
    QString m_targetPath;
    std::shared_ptr<IM_ConvertTask> m_task;
    std::shared_ptr<IM_ConvertTaskDelegate> m_taskBridge; // a TaskBridge
    TaskFactory m_taskFactory;
    OpenPanel m_openPanel;
    SavePanel m_savePanel;
    double m_progressValue = 0;

    ResponseView* m_responseView = nullptr;
    ZRKBox* m_boxInput = nullptr;
    ZRKBox* m_boxMode = nullptr;
    ZRKBox* m_boxFormat = nullptr;
    ZRKBox* m_boxOthers = nullptr;
    std::array<VRIMageRadioButton*, 6> m_modeButtons{};
    std::array<VRIMageRadioButton*, 3> m_headsetButtons{};
    QLabel* m_lblChooseFile = nullptr;
    QLabel* m_lblSaveTo = nullptr;
    QLabel* m_lblTip = nullptr;
    QLineEdit* m_edtInputFilePath = nullptr;
    QLineEdit* m_edtOutputFilePath = nullptr;
    MGHoverButton* m_btnChooseFile = nullptr;
    MGHoverButton* m_btnSaveFile = nullptr;
    MGHoverButton* m_btnConvert = nullptr;
    ThinProgressView* m_progressIndicator = nullptr;
    QPointer<MaskView> m_viewMask;
};
