// The finished list's thumbnails (asked once per start for stored items that lost theirs) and the
// import of a recorded file through the media loader sheet.
#include "Basterra/IM_Logger.h"
#include "Basterra/LoggedValue.h"
#include "DataModule/Converter/Model/External/IM_MediaItem+Extended.h"
#include "DataModule/Download/Controller/DownloadedItemViewCtrl.h"
#include "DataModule/Download/Model/DownloadedItem.h"
#include "Foundation/Common/GolobFun.h"
#include "MainModule/Download/Downloaded/DownloadedViewCtrl.h"
#include "MainModule/LoadMedia/MediaLoaderCtr.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/ProgramInfo.h"
#include "Questrel/ThumbnailCenter.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QWidget>

// Keeps list items supplied with thumbnails and turns files accepted by the loader sheet into
// stored records. Requests go to ThumbnailCenter with this object as target, and the answer comes
// back through onThumbnailEndForMedia, matched to a node by media path. An answer whose path has
// no node yet is parked in m_thumbnailDic, where the import here and the probe in
// mediaLoaderDidEndLoad pick it up once they build the record. An import asks for its thumbnail
// first and then opens the sheet, so the picture may already be waiting when importFileDidEnd
// runs.
void DownloadedViewCtrl::delayGetThumbnail()
{
    DownloadNode::NodeList nodes;
    {
        // The lock covers just the copy of the list; the disk checks and thumbnail requests below
        // run on that copy without holding it.
        QMutexLocker lock(&m_nodeLock);
        nodes = m_downloadedNodeArr;
    }
    for (const auto& node : std::as_const(nodes)) {
        const auto& record = node->downloadItem();
        if (!record) {
            continue;
        }
        const QString thumbnail = record->thumbnailPath();
        // A stored path whose picture file is gone counts as missing too. Records without a media
        // path, or with download ID 0, are not asked for.
        if ((thumbnail.isEmpty() || !QFileInfo::exists(thumbnail)) && !record->filePath().isEmpty() &&
            record->downloadID() != 0) {
            ThumbnailCenter::defaultThumbnailCenter().thumbnailWithMediaPath(record->filePath(), this,
                                                                             ThumbnailCenter::kDefaultSize);
        }
    }
}

void DownloadedViewCtrl::onThumbnailEnd(const QString&, int64_t, int64_t)
{
    // Answers come with their media path (onThumbnailEndForMedia).
}

void DownloadedViewCtrl::onThumbnailEndForMedia(const QString& mediaPath, const QString& file, int64_t time, int64_t)
{
    if (file.isEmpty()) {
        return;
    }
    const QString picked = ThumbnailCenter::defaultThumbnailCenter().pickThumbnailWithMediaPath(mediaPath, time, -1);
    if (picked.size() < 2 || !QFileInfo::exists(picked)) {
        return;
    }
    // Stored before the node lookup because both outcomes need the stored path: the node's record
    // or the dictionary.
    const QString stored = MediaListFiles::storeThumbnail(picked);
    const auto node = findDownloadedNodebyVideoPath(mediaPath);
    if (!node) {
        IM_Logger::share().logInfo("thumbnailPath = %s,videoPath =  %s", qUtf8Printable(LoggedValue::capped(stored)),
                                   qUtf8Printable(LoggedValue::capped(mediaPath)));
        m_thumbnailDic.insert(mediaPath, stored);
        return;
    }
    node->downloadItem()->setThumbnailPath(stored);
    // Written to the store first; the row is redrawn only if it was ever built, since rowFor
    // creates rows on demand.
    downloadedItemNeedUpdate(node);
    if (const auto row = node->downloadViewCtrl()) {
        row->displayViewCtroller(node->downloadItem());
    }
}

void DownloadedViewCtrl::loadScreenRecordMediaFile(const QString& path)
{
    if (!m_mediaLoaderCtr) {
        m_mediaLoaderCtr = new MediaLoaderCtr(this);
        m_mediaLoaderCtr->setDelegate(this);
    }
    ThumbnailCenter::defaultThumbnailCenter().thumbnailWithMediaPath(path, this, ThumbnailCenter::kDefaultSize);
    if (m_services.runLoaderSheet) {
        m_services.runLoaderSheet(*m_mediaLoaderCtr, path);
        return;
    }
    QWidget* window = m_view ? m_view->window() : QApplication::activeWindow();
    m_mediaLoaderCtr->runSheetForWindow(window, 0, QStringList{path});
}

void DownloadedViewCtrl::importFileDidEnd(MediaLoaderCtr*, const QVariantList& result, const QVariantList& cancelFiles)
{
    QStringList cancelled;
    for (const QVariant& file : cancelFiles) {
        cancelled << LoggedValue::capped(file.toString());
    }
    IM_Logger::share().logInfo("%s Enter resultArray count:%d cancelFiles:%s", "importFileDidEnd", int(result.size()),
                               qUtf8Printable(cancelled.join(QStringLiteral(", "))));
    // The first entry decides for the whole batch: if it holds no media item, nothing is imported.
    // Later entries without one are skipped singly.
    if (result.isEmpty() || !result.first().value<std::shared_ptr<IM_MediaItem>>()) {
        return;
    }
    for (const QVariant& value : result) {
        const auto media = value.value<std::shared_ptr<IM_MediaItem>>();
        if (!media) {
            continue;
        }
        auto record = std::make_shared<DownloadedItem>();
        const QString path = media->mediaPath();
        record->setFilePath(path);
        record->setTime(media->length());
        const QSizeF size = MediaItemExtended::srcResolutionSize(*media);
        // The size is handed over as text, so a 1920 by 1080 source becomes "1920*1080"; fractions
        // are cut off by the int casts.
        record->setResolution(
            GolobFun::covertStringToResolution(QStringLiteral("%1*%2").arg(int(size.width())).arg(int(size.height()))));
        record->setStatus(0);
        record->setAddDate(QDateTime::currentDateTime());
        const QFileInfo info(path);
        if (info.exists()) {
            record->setVideoSize(info.size());
        }
        if (m_thumbnailDic.contains(path)) {
            record->setThumbnailPath(m_thumbnailDic.value(path));
        }
        addDownloadNodeWithItem(record);
        insertRecord(*record, "importFileDidEnd");
    }
    // Once after the loop, so an import of many files rebuilds the table a single time.
    changeVideoInfomationPicture();
    refreshDownloadedTableView();
    tellCountChanged();
}
