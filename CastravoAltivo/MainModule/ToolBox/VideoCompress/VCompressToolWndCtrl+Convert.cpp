/*
 * Runs one compression from the tool window and keeps the window in step with it. A click on
 * Compress settles size, folder and file name, writes the settings into the media item, then makes
 * and starts a task. The start itself and the task's callbacks lead to flushTask, which turns the
 * task's state into the mask, the progress page and one of the become functions. Callbacks from a
 * task other than the current one leave the window as it is. A finished task is kept, since its
 * output path is still needed for the size check and for showing the file.
 */
#include "MainModule/ToolBox/VideoCompress/VCompressToolWndCtrl.h"

#include "Basterra/IM_Logger.h"
#include "DataModule/Converter/Model/External/IM_MediaItem+Extended.h"
#include "DataModule/Download/Model/DownloadedItem.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/ThinProgressView.h"
#include "Foundation/CocoaControl/View/BackgroundView.h"
#include "Foundation/Common/CommonFunUI.h"
#include "MainModule/ToolBox/ResponseView.h"
#include "MainModule/ToolBox/VideoCompress/VCompressSettingViewCtrl.h"
#include "Questrel/IM_MediaItem.h"
#include "Velmora/FormatCategory.h"
#include "Velmora/FormatItem.h"
#include "Velmora/IM_ConvertTask.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

namespace {

QString localized(const char* text)
{
    return QCoreApplication::translate("Localizable", text);
}

// The Compress button's role.
constexpr int kCompressRole = 0;
constexpr int kCancelRole = 1;

// The role lives in the dynamic property "tag", which clickBtnCompress reads back. A property
// never set reads as 0, which is kCompressRole.
void setCompressButton(MGHoverButton* button, const QString& title, int role, bool enabled)
{
    button->setText(title);
    button->setProperty("tag", role);
    button->setEnabled(enabled);
}

} // namespace

// The match is exact and case-sensitive, so "youtube" gives false.
bool VCompressToolWndCtrl::needsHttpMp4Repair(const QString& categoryTitle)
{
    return categoryTitle == QLatin1String("YouTube") || categoryTitle == QLatin1String("Facebook") ||
           categoryTitle == QLatin1String("Vimeo");
}

void VCompressToolWndCtrl::clickBtnCompress()
{
    if (m_btnCompress->property("tag").toInt() == kCancelRole) {
        askCancelConverting();
        return;
    }
    if (!m_mediaItem) {
        return;
    }
    // Must come before compressParam() and fileSize() are read below, or a size still being typed
    // would be missed.
    m_settingViewCtrl->commitEditing();
    // A task from an earlier run may still be held. The bridge is detached first, so that
    // cancelling cannot report back to this window.
    if (m_convertTask) {
        m_convertTask->removeDelegate(m_taskBridge.get());
        m_convertTask->syncCancel();
        m_convertTask.reset();
    }
    const QString folder = QDir::cleanPath(m_txtOutputPath->text().trimmed());
    if (!QFileInfo(folder).isDir()) {
        QDir().mkpath(folder);
    }
    // Looked at afresh after mkpath, whose result is not checked: a folder that could not be made
    // shows up here as no directory.
    const QFileInfo folderInfo(folder);
    if (m_txtOutputPath->text().trimmed().isEmpty() || !folderInfo.isDir() || !folderInfo.isWritable()) {
        warnNoWritePrivilege();
        return;
    }
    // The free name is looked for where the file is written, so nothing there is overwritten.
    autoRenameMediaItem(m_mediaItem.get(), folder);
    const QString outputFile = QDir(folder).filePath(m_mediaItem->dstName());
    // Changes the item the task is made from, so it has to happen before the factory is called.
    adjustMediaItem(*m_mediaItem, m_settingViewCtrl->compressParam());
    // Kept for this run; becomeSuccessState compares the written file with it.
    m_targetBytes = m_settingViewCtrl->fileSize();

    // A missing factory and a factory that returns null end alike: the failed page appears,
    // without a mask.
    m_convertTask = m_taskFactory ? m_taskFactory(m_mediaItem, outputFile, m_taskBridge) : nullptr;
    if (!m_convertTask) {
        IM_Logger::share().logError("The compressor could not make a task for %s", qUtf8Printable(outputFile));
        showProgressPage();
        becomeFailedState();
        return;
    }
    const auto format = MediaItemExtended::formatItem(*m_mediaItem);
    const FormatCategory* category = format ? format->category() : nullptr;
    m_convertTask->setHttpMp4Repair(category && needsHttpMp4Repair(category->title()));
    m_convertTask->setSupportMetadata(m_mediaItem->supportMetadata());
    m_convertTask->start();
    // Shows the state at once instead of waiting for a callback. If one has already come, addMask
    // and showProgressPage cope with the repeat.
    flushTask();
}

// Changes only the title, never the extension. With folder "/out", title "clip" and name
// "clip.mp4" the candidate is "/out/clip.mp4"; if the free path is "/out/clip(1).mp4", the name
// has 11 characters, 11 - 3 - 1 = 7 are kept, and the title becomes "clip(1)".
void VCompressToolWndCtrl::autoRenameMediaItem(IM_MediaItem* item, const QString& folder)
{
    if (!item) {
        return;
    }
    const QString ext = QFileInfo(item->dstName()).suffix();
    const QString title = item->dstTitle();
    const QString candidate =
        ext.isEmpty() ? QStringLiteral("%1/%2").arg(folder, title) : QStringLiteral("%1/%2.%3").arg(folder, title, ext);
    const QString freePath = DownloadedItem::getUnUsedLocalFileName(candidate);
    if (freePath == candidate) {
        return;
    }
    const QString name = QFileInfo(freePath).fileName();
    item->setDstTitle(ext.isEmpty() ? name : name.left(name.size() - ext.size() - 1));
}

void VCompressToolWndCtrl::adjustMediaItem(IM_MediaItem& item, const QVariantMap& compressionInfo)
{
    MediaItemExtended::applyCompressionInfo(item, compressionInfo);
}

void VCompressToolWndCtrl::mediaConvertStartTask(IM_ConvertTask& task)
{
    IM_Logger::share().logInfo("Running in mediaConvertStartTask......");
    if (&task == m_convertTask.get()) {
        flushTask();
    }
}

void VCompressToolWndCtrl::mediaConvertProgressTask(IM_ConvertTask& task)
{
    if (&task != m_convertTask.get()) {
        return;
    }
    // Progress can arrive before the window has seen the task converting, so the state is brought
    // up to date first.
    if (m_state != WindowState::Convert) {
        flushTask();
    }
    const int32_t percent = task.progressPercent();
    // The ends snap: below 1 the bar is empty, above 99 it is full, and 42 gives 0.42. The label
    // shows the percentage as reported.
    m_progressBar->setProgress(percent < 1 ? 0.0 : percent > 99 ? 1.0 : percent / 100.0);
    m_lblProgress->setText(QStringLiteral("%1:%2%").arg(localized("Compressing")).arg(percent));
}

void VCompressToolWndCtrl::mediaConvertEndTask(IM_ConvertTask& task)
{
    if (&task == m_convertTask.get()) {
        flushTask();
    }
}

// The mask is found by its object name, so no pointer to it has to be kept or cleared.
QWidget* VCompressToolWndCtrl::maskView() const
{
    return m_contentBox->findChild<QWidget*>(kMaskViewIdentifier, Qt::FindDirectChildrenOnly);
}

// May be called repeatedly: a second mask is never stacked on the first, which would darken the
// page further.
void VCompressToolWndCtrl::addMask()
{
    if (!maskView()) {
        auto* mask = new BackgroundView(m_contentBox);
        mask->setObjectName(kMaskViewIdentifier);
        mask->setGeometry(m_contentPage->geometry());
        mask->setBackgroundColor(ThemeColor::plainColor(QColor::fromRgbF(0.5, 0.5, 0.5, 0.5)));
        mask->show();
        mask->raise();
    }
    m_contentPage->setCanResponse(false);
}

void VCompressToolWndCtrl::removeMask()
{
    // Deleting null does nothing, so this also works when no mask was added, as after a task that
    // could not be made.
    delete maskView();
    m_contentPage->setCanResponse(true);
}

void VCompressToolWndCtrl::showProgressPage()
{
    // Only a hidden page is reset. flushTask calls this again during a run, and the bar must not
    // jump back to zero then.
    if (m_progressPage->isHidden()) {
        m_progressBar->setProgress(0);
        m_lblProgress->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    m_progressPage->show();
    m_progressPage->raise();
}

void VCompressToolWndCtrl::removeProgressPage()
{
    m_progressPage->hide();
}

// Centres the text, so the waiting and converting states set their left alignment after calling
// this.
void VCompressToolWndCtrl::setProgressResult(const QString& text, const ThemeColor& color)
{
    QPalette palette = m_lblProgress->palette();
    palette.setColor(QPalette::WindowText, color.color());
    m_lblProgress->setPalette(palette);
    m_lblProgress->setAlignment(Qt::AlignCenter);
    m_lblProgress->setText(text);
}

void VCompressToolWndCtrl::flushTask()
{
    if (!m_convertTask) {
        return;
    }
    switch (m_convertTask->state()) {
    case ConvertTaskStateWaiting:
        addMask();
        showProgressPage();
        becomePrepareState();
        break;
    case ConvertTaskStateConverting:
        // A task may report converting first: the waiting look comes with it.
        addMask();
        showProgressPage();
        becomeConvertState();
        break;
    case ConvertTaskStateCancelled:
        removeMask();
        removeProgressPage();
        becomeNormalState();
        break;
    // Failure and success lift the mask but leave the progress page up until clickBtnDone or
    // clickBtnRetry; a cancelled task goes straight back to normal.
    case ConvertTaskStateFailed:
        removeMask();
        showProgressPage();
        becomeFailedState();
        break;
    case ConvertTaskStateSucceeded:
        removeMask();
        showProgressPage();
        becomeSuccessState();
        break;
    default:
        break;
    }
}

void VCompressToolWndCtrl::becomeNormalState()
{
    m_state = WindowState::Normal;
    showBottomPage(BottomPage::Normal);
    setCompressButton(m_btnCompress, localized("Compress"), kCompressRole, true);
}

void VCompressToolWndCtrl::becomePrepareState()
{
    m_state = WindowState::Prepare;
    showBottomPage(BottomPage::Normal);
    setProgressResult(localized("Waiting for converting…"), ThemeColor::commonTextColor());
    m_lblProgress->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Disabled while waiting, so a second click can neither start another task nor cancel this
    // one.
    setCompressButton(m_btnCompress, localized("Compress"), kCompressRole, false);
}

void VCompressToolWndCtrl::becomeConvertState()
{
    // The text is set only on entry, so a repeated call does not overwrite a percentage already
    // shown. m_state must therefore change after this test.
    if (m_state != WindowState::Convert) {
        setProgressResult(localized("Converting"), ThemeColor::commonTextColor());
        m_lblProgress->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    m_state = WindowState::Convert;
    showBottomPage(BottomPage::Normal);
    setCompressButton(m_btnCompress, localized("Cancel"), kCancelRole, true);
}

void VCompressToolWndCtrl::becomeSuccessState()
{
    m_state = WindowState::Success;
    showBottomPage(BottomPage::Success);
    // Filled here because the last progress report may have been below 100.
    m_progressBar->setProgress(1.0);
    QString result = localized("Convert successfully") + QLatin1Char('!');
    // A result well over the chosen size is a success the user should not take for the size.
    const qint64 written = m_convertTask ? QFileInfo(m_convertTask->outputFile()).size() : 0;
    // A missing file counts as 0 bytes and a target of 0 switches the check off, so neither adds
    // the note.
    if (m_targetBytes > 0 && double(written) > double(m_targetBytes) * kTargetTolerance) {
        result += QLatin1Char('\n') + localized("The file is larger than the size you chose.");
    }
    setProgressResult(result, ThemeColor::color_7B4DBC());
}

void VCompressToolWndCtrl::becomeFailedState()
{
    m_state = WindowState::Failed;
    showBottomPage(BottomPage::Failed);
    setProgressResult(localized("Convert failed") + QLatin1Char('!'), ThemeColor::controlTextHighlightColor());
}

void VCompressToolWndCtrl::clickBtnDone()
{
    removeMask();
    removeProgressPage();
    becomeNormalState();
}

// Starts nothing by itself: it brings back the normal page, from which the user can press Compress
// again.
void VCompressToolWndCtrl::clickBtnRetry()
{
    clickBtnDone();
}

void VCompressToolWndCtrl::clickBtnShowInFinder()
{
    const QString output = m_convertTask ? m_convertTask->outputFile() : QString();
    // Checked at the click, since the file may have been moved or deleted after the task ended.
    if (!output.isEmpty() && QFileInfo::exists(output)) {
        CommonFunUI::showFileInFinder(output);
    }
}
