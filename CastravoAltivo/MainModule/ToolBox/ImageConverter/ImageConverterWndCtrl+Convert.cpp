/*
 * Runs a batch from this window. Checked pictures first get free output names, then go to the
 * manager, whose callbacks drive the progress sheet and refresh the grid. Names are settled before
 * the batch starts, so the manager receives entries with their output paths set.
 */
#include "Foundation/CocoaControl/Control/MGProgressIndicator.h"
#include "MainModule/ToolBox/ImageConverter/IM_ImageItemCtrl.h"
#include "MainModule/ToolBox/ImageConverter/ImageConverterConstants.h"
#include "MainModule/ToolBox/ImageConverter/ImageConverterManager.h"
#include "MainModule/ToolBox/ImageConverter/ImageConverterWndCtrl.h"
#include "MainModule/ToolBox/ImageConverter/ImageIOHelper.h"

#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>

namespace {

// T up to its last "(" when T ends with "(digits)" and that "(" is not its first character.
QString baseTitleOf(const QString& title)
{
    // With "photo(12)" the bracket is at 5, the inner text is "12" and "photo" comes back. "(3)"
    // stays whole, as cutting it would leave an empty title.
    const qsizetype open = title.lastIndexOf(QLatin1Char('('));
    if (open > 0 && title.endsWith(QLatin1Char(')'))) {
        const QString inner = title.mid(open + 1, title.size() - open - 2);
        static const QRegularExpression digits(QStringLiteral("^[0-9]*$"));
        if (digits.match(inner).hasMatch()) {
            return title.left(open);
        }
    }
    return title;
}

} // namespace

void ImageConverterWndCtrl::autoRenameMediaItemView(const std::shared_ptr<IM_ImageItemCtrl>& item)
{
    const std::shared_ptr<IM_ImageItem>& image = item->imageItem();
    const QString ext = ImageIOHelper::preferredExtension(m_outputFormat);
    const QString folder = outputPath();
    auto pathOf = [&](const QString& title) { return QStringLiteral("%1/%2.%3").arg(folder, title, ext); };
    // Same folder, name and extension as the source: the suffix moves the output off the source
    // file.
    if (pathOf(image->dstTitle()) == image->imagePath() && !image->dstTitle().endsWith(kICConvertedSuffix)) {
        image->setDstTitle(image->dstTitle() + kICConvertedSuffix);
    }
    auto isFree = [&](const QString& title) {
        for (const auto& other : m_imgItems) {
            // Unchecked pictures count too, since the whole list is searched.
            if (other != item && other->imageItem()->existsOutputFileTitle(title)) {
                return false;
            }
        }
        // A link that leads nowhere still holds the name.
        const QFileInfo info(pathOf(title));
        return !info.exists() && !info.isSymLink();
    };
    const QString title = image->dstTitle();
    QString chosen = title;
    if (!isFree(title)) {
        const QString base = baseTitleOf(title);
        // Counting starts again at 1 from the bare title: a taken "a(1)" leads to "a(2)" and not
        // to "a(1)(1)".
        for (int n = 1;; ++n) {
            chosen = QStringLiteral("%1(%2)").arg(base).arg(n);
            if (isFree(chosen)) {
                break;
            }
        }
    }
    image->setDstTitle(chosen);
    image->setDstFilePath(pathOf(chosen));
}

void ImageConverterWndCtrl::clickBtnConvertAll()
{
    QList<std::shared_ptr<IM_ImageItemCtrl>> checked;
    for (const auto& item : m_imgItems) {
        if (item->isChecked()) {
            checked << item;
        }
    }
    if (checked.isEmpty()) {
        return;
    }
    for (const auto& item : checked) {
        autoRenameMediaItemView(item);
    }
    // Must come before startConvert, which reports the start through the delegate. The destructor
    // also uses this link to tell whether the batch is its own.
    m_manager->setDelegate(this);
    m_manager->startConvert(checked);
}

void ImageConverterWndCtrl::imageConverterManagerWillStart()
{
    m_lblIndicatorTitle->setText(kICWaiting);
    m_lblIndicatorValue->setText(QStringLiteral("%1/%2").arg(0).arg(m_manager->totalTasks()));
    m_progressIndicator->setMinValue(0);
    m_progressIndicator->setMaxValue(static_cast<double>(m_manager->totalTasks()));
    m_progressIndicator->setDoubleValue(0);
    // The sheet is a top-level window, so it needs screen coordinates: (860 - 420) / 2 puts it 220
    // pixels in from the left edge.
    m_wndIndicator->move(mapToGlobal(QPoint((width() - m_wndIndicator->width()) / 2, 0)));
    m_wndIndicator->show();
    reload();
}

void ImageConverterWndCtrl::imageConverterManagerDidFinishOneTask(const std::shared_ptr<IM_ImageItemCtrl>& item)
{
    m_lblIndicatorTitle->setText(kICConvertingImages + item->imageItem()->displayName());
    m_lblIndicatorValue->setText(QStringLiteral("%1/%2").arg(m_manager->finishedTasks()).arg(m_manager->totalTasks()));
    m_progressIndicator->setDoubleValue(static_cast<double>(m_manager->finishedTasks()));
    const qsizetype index = m_imgItems.indexOf(item);
    // The index is -1 for a picture no longer in the list; the progress still counts it.
    if (index >= 0) {
        reloadItemAtIndex(static_cast<int>(index));
    }
}

void ImageConverterWndCtrl::imageConverterManagerDidFinishAllTasks()
{
    m_wndIndicator->hide();
    reload();
    location(false);
    emit convertDidEnd();
}
