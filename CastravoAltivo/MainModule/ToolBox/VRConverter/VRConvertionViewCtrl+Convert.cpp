/*
 * Chooses the paths for a VR conversion, runs it and reacts to its task. The open and save choices
 * fill the two path fields; clickConvert() reads them back and, depending on m_statu, starts,
 * cancels or resumes. convertWithMode() checks the request, replaces m_task and starts the new
 * one, after which the engine's callbacks drive setStatu() and setProgress(). A success ends in
 * reveal().
 */
#include "MainModule/ToolBox/VRConverter/VRConvertionViewCtrl.h"

#include "BasicModule/MessageBox/MGMessageBox.h"
#include "BasicModule/Preferences/DefaultValueConfiger.h"
#include "BasicModule/Preferences/PreferencesConstants.h"
#include "Basterra/IM_Logger.h"
#include "DataModule/Converter/Model/External/IM_MediaItem+Extended.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/Common/CommonFunUI.h"
#include "MainModule/ToolBox/ToolBoxConstants.h"
#include "Platform/MainQueue.h"
#include "Platform/UserDefaults.h"
#include "Questrel/IM_MediaItem.h"
#include "Velmora/EncFormatMgr.h"
#include "Velmora/FormatItem.h"
#include "Velmora/IM_ConvertTask.h"
#include "Velmora/IM_ConvertTaskDelegate.h"
#include "Velmora/Velmora.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>

#include <sys/stat.h>

namespace {

QString localized(const char* text)
{
    return QCoreApplication::translate("Localizable", text);
}

// The folder from the preferences comes first, then the default listed for the same key; empty
// when neither is there.
QString applicationOutputFolder()
{
    const QString converted = CommonFunUI::dirForPreferencesKey(kUDKeyConvertedPath);
    if (!converted.isEmpty()) {
        return converted;
    }
    for (const auto& [key, path] : DefaultValueConfiger::defaultFolders()) {
        if (key == kUDKeyConvertedPath) {
            return path;
        }
    }
    return {};
}

QString defaultOpenPanel(QWidget* parent)
{
    QFileDialog panel(parent);
    panel.setFileMode(QFileDialog::ExistingFile);
    panel.setLabelText(QFileDialog::Accept, localized("Load"));
    panel.setWindowModality(Qt::WindowModal);
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty()) {
        return {};
    }
    return panel.selectedFiles().constLast();
}

// Replacing an existing output is asked at Convert, so the panel itself never asks.
QString defaultSavePanel(QWidget* parent, const QString& startPath)
{
    QFileDialog panel(parent);
    panel.setAcceptMode(QFileDialog::AcceptSave);
    panel.setOption(QFileDialog::DontConfirmOverwrite, true);
    panel.setNameFilter(QStringLiteral("*.mp4"));
    panel.setWindowModality(Qt::WindowModal);
    if (!startPath.trimmed().isEmpty()) {
        const QFileInfo start(startPath);
        panel.setDirectory(start.absolutePath());
        panel.selectFile(start.fileName());
    }
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty()) {
        return {};
    }
    return panel.selectedFiles().constFirst();
}

bool isBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

// The path a file would have once written: an existing one resolved whole, a new one through
// its folder.
QString resolvedPath(const QString& path)
{
    // canonicalFilePath() is empty for a file that does not exist yet, so a new output goes
    // through its folder: with /out a link to /data, /out/a.mp4 becomes /data/a.mp4. If the folder
    // is missing too, the cleaned absolute path is used.
    const QFileInfo info(path);
    const QString whole = info.canonicalFilePath();
    if (!whole.isEmpty()) {
        return whole;
    }
    const QString folder = info.absoluteDir().canonicalPath();
    return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : folder + QLatin1Char('/') + info.fileName();
}

} // namespace

QString VRConvertionViewCtrl::errorText(int result)
{
    switch (result) {
    case ResultEngineRefused:
        return localized("Convert failed");
    case ResultNoInput:
    case ResultNoOutput:
        return localized("Invalid file.");
    case ResultInputMissing:
        return localized("File does not exist.");
    case ResultNoFormat:
        return localized("Encoding parameter error.");
    case ResultSamePath:
        return localized("The input and output path can't be the same. Please select a different output path.");
    default:
        return localized("Unknown error.");
    }
}

// Takes off one trailing _VR, with or without digits, so that a converted file used as input does
// not pile up suffixes: Clip_VR and Clip_VR12 both give Clip, while Clip_VR_VR gives Clip_VR.
QString VRConvertionViewCtrl::stringByDeleteVRSuffix(const QString& name)
{
    if (name.endsWith(QLatin1String("_VR"))) {
        return name.left(name.size() - 3);
    }
    static const QRegularExpression numbered(QStringLiteral("_VR\\d+$"));
    const QRegularExpressionMatch match = numbered.match(name);
    return match.hasMatch() ? name.left(match.capturedStart()) : name;
}

// Proposes the first free name in `folder`: /v/Clip_VR.mkv with /out tries /out/Clip_VR.mp4, then
// /out/Clip_VR1.mp4, /out/Clip_VR2.mp4 and so on. Empty when the input has no base name or the
// folder is blank. The name is free only at this moment, so clickConvert() checks again.
QString VRConvertionViewCtrl::rename(const QString& inputPath, const QString& folder)
{
    const QString base = QFileInfo(inputPath).completeBaseName();
    if (base.isEmpty() || isBlank(folder)) {
        return {};
    }
    const QString stem = QDir(folder).filePath(stringByDeleteVRSuffix(base));
    for (int n = 0;; ++n) {
        const QString candidate = (n == 0 ? stem + QStringLiteral("_VR") : QStringLiteral("%1_VR%2").arg(stem).arg(n)) +
                                  QLatin1Char('.') + kOutputExtension;
        if (!QFileInfo::exists(candidate)) {
            return candidate;
        }
    }
}

// Finds the folder for a proposed output and creates it if needed; empty when there is none or it
// can't be made.
QString VRConvertionViewCtrl::userDefaultOutputDir()
{
    const QString stored = UserDefaults::standard().stringForKey(kVROutputPathKey);
    QString folder;
    if (!isBlank(stored)) {
        const QFileInfo info(stored);
        // A stored path that has vanished falls back to the application's folder, a folder is used
        // as it stands, and a file stands for the folder it lies in.
        folder = !info.exists() ? applicationOutputFolder() : info.isDir() ? stored : info.absolutePath();
    } else {
        folder = applicationOutputFolder();
    }
    if (folder.isEmpty()) {
        return {};
    }
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        IM_Logger::share().logError("Failed to create directory when load defalt output file path!!! :%s",
                                    qUtf8Printable(folder));
        return {};
    }
    return folder;
}

bool VRConvertionViewCtrl::isSamePath(const QString& input, const QString& output)
{
    if (input == output || resolvedPath(input) == resolvedPath(output)) {
        return true;
    }
    // Another name of the same file (a hard link, a bind mount) is the same file too.
    struct stat in {};
    struct stat out {};
    // stat() fails for an output that does not exist yet, which then counts as a different file.
    return ::stat(QFile::encodeName(input).constData(), &in) == 0 &&
           ::stat(QFile::encodeName(output).constData(), &out) == 0 && in.st_dev == out.st_dev &&
           in.st_ino == out.st_ino;
}

// Checks, sets up and starts one conversion. The checks run in order, so the first failure picks
// the result, and they all come before releaseTask(): a request they refuse leaves m_task as it
// was.
int VRConvertionViewCtrl::convertWithMode(int32_t mode, const std::shared_ptr<FormatItem>& format, const QString& input,
                                          const QString& output)
{
    if (isBlank(input)) {
        return ResultNoInput;
    }
    if (!QFileInfo::exists(input)) {
        return ResultInputMissing;
    }
    if (!format) {
        return ResultNoFormat;
    }
    if (isBlank(output)) {
        return ResultNoOutput;
    }
    if (isSamePath(input, output)) {
        return ResultSamePath;
    }
    releaseTask();
    if (!m_taskFactory) {
        m_taskFactory = [](const QString& source, const QString& target,
                           std::weak_ptr<IM_ConvertTaskDelegate> delegate) {
            return Velmora::createConvertTaskWithFile(source, target, std::move(delegate));
        };
    }
    m_task = m_taskFactory(input, output, m_taskBridge);
    const std::shared_ptr<IM_MediaItem> item = m_task ? m_task->mediaItem() : nullptr;
    if (!item || !item->encodeParam()) {
        IM_Logger::share().logError("VR conversion: the engine made no task for %s", qUtf8Printable(input));
        m_task.reset();
        return ResultEngineRefused;
    }
    format->getDefaultSettings(item->encodeParam());
    MediaItemExtended::setVRMode(*item, mode);
    item->setFormatId(format->iD());
    // Only its changes to the item's parameters count.
    MediaItemExtended::isMediaItemLosslessForList(*item, true);
    MediaItemExtended::specialAdjustVRResolution(*item);
    // Status and target are set before start(), so a callback that comes at once finds the page
    // waiting and m_targetPath filled; set afterwards, the 2 could overwrite a newer status.
    setStatu(2);
    m_targetPath = output;
    m_task->start();
    return ResultStarted;
}

void VRConvertionViewCtrl::releaseTask()
{
    if (m_task) {
        // The delegate comes off before the reference goes, because the task may live on with
        // another holder, as it does in stop(), and must no longer report here.
        m_task->removeDelegate(m_taskBridge.get());
        m_task.reset();
    }
}

QRect VRConvertionViewCtrl::windowFrame() const
{
    return m_view && m_view->window() ? m_view->window()->frameGeometry() : QRect();
}

void VRConvertionViewCtrl::clickLoad()
{
    const QString chosen = m_openPanel ? m_openPanel(m_view->window()) : defaultOpenPanel(m_view->window());
    if (chosen.isEmpty()) {
        IM_Logger::share().logInfo("no media file selected!!!!!");
        return;
    }
    m_edtInputFilePath->setText(chosen);
    // With no usable folder the output field keeps its text. Convert is enabled all the same, and
    // convertWithMode() answers a blank output with an error.
    const QString folder = userDefaultOutputDir();
    if (!isBlank(folder)) {
        m_edtOutputFilePath->setText(rename(chosen, folder));
    }
    m_btnConvert->setEnabled(true);
}

void VRConvertionViewCtrl::clickSave()
{
    const QString start = m_edtOutputFilePath->text();
    const QString chosen = m_savePanel ? m_savePanel(m_view->window(), isBlank(start) ? QString() : start)
                                       : defaultSavePanel(m_view->window(), isBlank(start) ? QString() : start);
    if (chosen.isEmpty()) {
        return;
    }
    const QFileInfo info(chosen);
    QString name = info.fileName();
    // The output is always an MP4: a typed name takes the extension.
    if (!name.endsWith(QLatin1Char('.') + kOutputExtension, Qt::CaseInsensitive)) {
        // A name such as clip.MP4 is left as it is, while clip.mov becomes clip.mov.mp4.
        name += QLatin1Char('.') + kOutputExtension;
    }
    const QString folder = info.absolutePath();
    m_edtOutputFilePath->setText(QDir(folder).filePath(name));
    UserDefaults::standard().setObject(folder, kVROutputPathKey);
}

// One button with three jobs, chosen by m_statu: from 0 or an ended conversion (5, 6, 7) it
// starts, at 3 it offers to cancel, at 4 it resumes. Other values, such as 2 while waiting, do
// nothing.
void VRConvertionViewCtrl::clickConvert()
{
    switch (m_statu) {
    case 0:
    case 5:
    case 6:
    case 7: {
        const QString output = m_edtOutputFilePath->text();
        if (!isBlank(output) && QFileInfo::exists(output)) {
            const int answer = MGMessageBox::questionTitleDefaultButton(
                QStringLiteral("%1 %2").arg(output, localized("already exists. Do you want to replace it?")), QString(),
                localized("Cancel"), localized("Replace"), QImage(), windowFrame());
            // Answer 1, Cancel, opens the save panel for another name, but the conversion does not
            // start by itself afterwards: Convert has to be pressed again. Only 2, Replace, goes
            // on.
            if (answer == 1) {
                clickSave();
            }
            if (answer != 2) {
                return;
            }
        }
        EncFormatMgr* formats = EncFormatMgr::sharedManager();
        const std::shared_ptr<FormatItem> format = formats ? formats->formatItemForID(int32_t(m_format)) : nullptr;
        const int result = convertWithMode(m_mode, format, m_edtInputFilePath->text(), output);
        if (result != ResultStarted) {
            MGMessageBox::warning(localized("Convert failed"), QString(), errorText(result), localized("Ok"), QImage(),
                                  windowFrame());
        }
        break;
    }
    case 3: {
        // The task rests while the question is open. With a task present, either branch ends in
        // setStatu(), which enables the button that pause() disabled.
        pause();
        const int answer = MGMessageBox::questionTitleDefaultButton(
            localized("Are you sure you want to cancel converting?"), QString(), localized("Cancel"), localized("No"),
            QImage(), windowFrame());
        if (answer == 1) {
            stop();
        } else {
            resume();
        }
        break;
    }
    case 4:
        resume();
        break;
    default:
        break;
    }
}

void VRConvertionViewCtrl::stop()
{
    if (!m_task) {
        return;
    }
    // The local reference keeps the task alive once releaseTask() has cleared m_task. The delegate
    // is off by the time syncCancel() runs, so the page sets status 5 itself instead of waiting
    // for a callback.
    const std::shared_ptr<IM_ConvertTask> task = m_task;
    releaseTask();
    task->syncCancel();
    setStatu(5);
}

// Does not change m_statu itself, so a conversion paused here still counts as 3.
void VRConvertionViewCtrl::pause()
{
    m_btnConvert->setEnabled(false);
    if (m_task) {
        m_task->pause();
    }
}

// Going through setStatu(3) also turns the button back on with its Cancel text; without a task
// nothing happens.
void VRConvertionViewCtrl::resume()
{
    if (m_task) {
        m_task->resume();
        setStatu(3);
    }
}

// The engine's state numbers become the page's status without mapping, so the cases in setStatu()
// and clickConvert() have to agree with them.
void VRConvertionViewCtrl::mediaConvertStartTask(IM_ConvertTask& task)
{
    setStatu(uint32_t(task.state()));
}

void VRConvertionViewCtrl::mediaConvertProgressTask(IM_ConvertTask& task)
{
    // The start comes while the task still waits: the first progress of the encoding shows it
    // converting, so that it can be cancelled.
    if (m_statu == 2 && task.state() == ConvertTaskStateConverting) {
        setStatu(3);
    }
    setProgress(task.progressPercent());
}

void VRConvertionViewCtrl::mediaConvertEndTask(IM_ConvertTask& task)
{
    const auto state = task.state();
    if (state != ConvertTaskStateSucceeded && !task.errorText().isEmpty()) {
        IM_Logger::share().logError("VR conversion to %s ended in state %d: %s", qUtf8Printable(m_targetPath),
                                    int(state), qUtf8Printable(task.errorText()));
    }
    setStatu(uint32_t(state));
    if (state == ConvertTaskStateSucceeded) {
        // reveal() is queued, not called inside the engine's callback, and the page may be gone
        // when its turn comes; the pointer is then null and nothing runs.
        QPointer<VRConvertionViewCtrl> self(this);
        MainQueue::async([self] {
            if (self) {
                self->reveal();
            }
        });
    }
}

// Nothing is needed here: stop() sets status 5 itself after taking the delegate off.
void VRConvertionViewCtrl::mediaConvertCanceledTask(IM_ConvertTask&) {}

void VRConvertionViewCtrl::reveal()
{
    const QFileInfo output(m_targetPath);
    if (!output.isFile()) {
        IM_Logger::share().logError("file is not exist or is directory");
        return;
    }
    CommonFunUI::showFileInFinder(m_targetPath);
}
