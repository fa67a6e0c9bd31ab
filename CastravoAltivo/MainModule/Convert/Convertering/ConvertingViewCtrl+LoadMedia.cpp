// The converting list's intake: loads through the media loader sheet, and the rows' thumbnails.

#include "DataModule/Converter/Controller/MediaItemViewCtr.h"
#include "Foundation/CocoaAdditions/ApplicationAppMainWindow.h"
#include "MainModule/Convert/Convertering/ConvertingViewCtrl.h"
#include "MainModule/LoadMedia/MediaLoaderCtr.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/ThumbnailCenter.h"

#include <QFileInfo>

#include <cmath>

namespace {

// The loader's run types used here.
constexpr int32_t kLoadGivenPaths = 0;
constexpr int32_t kLoadOpenPanel = 1;

QString loadTypeMac()
{
    return QStringLiteral("Mac");
}

} // namespace

// Discs get no picture while loading, because addThumbnail asks for theirs once program and start
// time are known. A .vob is judged by its folder: for /a/VIDEO_TS/VTS_01_1.VOB the folder
// /a/VIDEO_TS is tested, so a loose .vob outside a DVD folder still gets a picture.
bool ConvertingViewCtrl::hasNoLoadThumbnail(const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("iso") || ext == QLatin1String("ifo") || ext == QLatin1String("bup") ||
        ext == QLatin1String("dvdmedia")) {
        return true;
    }
    const QString tested = ext == QLatin1String("vob") ? QFileInfo(path).absolutePath() : path;
    return IsDVDFolder(tested);
}

// Each load builds a new loader, and the assignment destroys the one before it, so no pointer to a
// loader may be kept from one load to the next. The load type is handed over only when
// m_medialistType is 0.
void ConvertingViewCtrl::initMediaLoader()
{
    m_mediaLoader = std::make_unique<MediaLoaderCtr>();
    m_mediaLoader->setDelegate(this);
    if (m_medialistType == 0) {
        m_strLoadType = loadTypeMac();
        m_mediaLoader->setStrLoadType(m_strLoadType);
    }
}

static QWidget* loaderParent(QWidget* window)
{
    return window ? window : ApplicationAppMainWindow::applicationMainWindow();
}

void ConvertingViewCtrl::loaderFiles()
{
    initMediaLoader();
    m_mediaLoader->runSheetForWindow(loaderParent(m_loaderWindow), kLoadOpenPanel);
}

void ConvertingViewCtrl::loaderDragFiles(const QStringList& paths)
{
    initMediaLoader();
    m_mediaLoader->runSheetForWindow(loaderParent(m_loaderWindow), kLoadGivenPaths, paths);
}

void ConvertingViewCtrl::loadMediaFromMediaAdderInfos(const QList<std::shared_ptr<MediaAdderInfo>>& infos)
{
    initMediaLoader();
    m_mediaLoader->runSheetForWindow(loaderParent(m_loaderWindow), kLoadGivenPaths, infos);
}

// Pictures are requested by path before the import has ended, so an answer may find no row yet.
// onThumbnailEndForMedia then keeps the file in m_thumbnailDic under the path.
void ConvertingViewCtrl::mediaLoaderDidStartLoad(MediaLoaderCtr*, const QStringList& files)
{
    for (const QString& path : files) {
        if (!hasNoLoadThumbnail(path)) {
            ThumbnailCenter::defaultThumbnailCenter().thumbnailWithMediaPath(path, this, ThumbnailCenter::kDefaultSize);
        }
    }
}

void ConvertingViewCtrl::importFileDidEnd(MediaLoaderCtr*, const QVariantList& result, const QVariantList&)
{
    QList<std::shared_ptr<IM_MediaItem>> items;
    // Values that hold no media item, or a null one, are dropped here, so the calls below can
    // dereference every entry.
    for (const QVariant& value : result) {
        if (auto item = value.value<std::shared_ptr<IM_MediaItem>>()) {
            items.append(std::move(item));
        }
    }
    // The list takes the items before disc pictures are requested, since answers are matched
    // against m_mediaNodeArray.
    addMediaFiles(items);
    addThumbnail(items);
}

void ConvertingViewCtrl::addThumbnail(const QList<std::shared_ptr<IM_MediaItem>>& items)
{
    for (const auto& item : items) {
        if (item->mediaType() == 0) {
            continue;
        }
        const int64_t time = discThumbnailTime(item->begin(), item->length());
        // Program 0 stands for an item without program info. onThumbnailEndForMedia uses the same
        // default, and the two must agree or the answer is turned away.
        const int64_t program = item->programInfo() ? item->programInfo()->ID : 0;
        ThumbnailCenter::defaultThumbnailCenter().thumbnailWithDVDPath(item->mediaPath(), this, time, program,
                                                                       item->iDOfSelectedVideoStream());
    }
}

int64_t ConvertingViewCtrl::discThumbnailTime(double begin, double length)
{
    // Both limits are strict: a length of exactly 10 moves the start by 5, and one of 5 or less
    // not at all. With begin 12.7 and length 60 the sum is 22.7, which is cut to 22.
    const double offset = length > 10 ? 10 : length > 5 ? 5 : 0;
    return int64_t(std::trunc(begin + offset));
}

bool ConvertingViewCtrl::containVobFilePath(const QString& reportedPath, const QString& itemPath)
{
    const QString ext = QFileInfo(reportedPath).suffix().toLower();
    // The extension is compared without regard to case, but the path tail is case-sensitive. A
    // reported VTS_01_1.VOB matches an item path that ends in exactly those letters.
    return (ext == QLatin1String("vob") || ext == QLatin1String("vro")) && itemPath.endsWith(reportedPath);
}

void ConvertingViewCtrl::onThumbnailEnd(const QString&, int64_t, int64_t)
{
    // Answers come with their media path (onThumbnailEndForMedia).
}

void ConvertingViewCtrl::onThumbnailEndForMedia(const QString& mediaPath, const QString& file, int64_t time,
                                                int64_t programID)
{
    // The answer's file is the picture of (path, time, program), so it stands for the fetch.
    QString key = mediaPath;
    bool fetched = false;
    for (const auto& row : m_mediaNodeArray) {
        const auto& item = row->sourceItem();
        if (!item || (item->mediaPath() != mediaPath && !containVobFilePath(mediaPath, item->mediaPath()))) {
            continue;
        }
        if (item->mediaType() != 0) {
            const int64_t program = item->programInfo() ? item->programInfo()->ID : 0;
            if (program != programID) {
                continue;
            }
            // Programs of one disc share a media path, so the key carries the program too: /d/DISC
            // with program 3 is stored as /d/DISC_3.
            key = mediaPath + QLatin1Char('_') + QString::number(programID);
        }
        // The trim start is cut to a whole number because answers carry whole times: 12.8 accepts
        // only an answer for 12. A start below 1 becomes 0 and counts as untrimmed, which accepts
        // any time.
        const auto trimBegin = int64_t(std::trunc(item->trimBegin()));
        if (trimBegin > 0 && trimBegin != time) {
            continue;
        }
        if (!row->isViewLoaded()) {
            // A row not shown yet takes the picture once its own set-up has run, by the same test.
            fetched = true;
            if (!file.isEmpty()) {
                m_thumbnailDic.insert(key, file);
                // The callback runs after this loop has ended, so it copies the file and trim
                // start. It looks at the row's picture only then, as one may have been set in the
                // meantime.
                row->whenViewLoads([file, trimBegin](MediaItemViewCtr& shown) {
                    if (trimBegin == 0 && !shown.thunmbnailPath().isEmpty()) {
                        return;
                    }
                    shown.setThunmbnailPath(file);
                    shown.mediaItem()->setThumbnailPath(file);
                });
            }
            continue;
        }
        // An untrimmed row keeps the picture it has. It does not count as fetched, so the file can
        // still reach m_thumbnailDic below.
        if (trimBegin == 0 && !row->thunmbnailPath().isEmpty()) {
            continue;
        }
        fetched = true;
        if (!file.isEmpty()) {
            m_thumbnailDic.insert(key, file);
            row->setThunmbnailPath(file);
            item->setThumbnailPath(file);
        }
    }
    // No row took the picture, so it is stored for later use. An empty file name, meaning there is
    // no picture, is never stored.
    if (!fetched && !file.isEmpty()) {
        m_thumbnailDic.insert(key, file);
    }
}
