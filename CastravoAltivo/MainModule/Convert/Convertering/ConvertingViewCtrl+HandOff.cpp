// What the converting list hands to the trim and edit windows, the player and the compressor,
// what it does with their results, and the player's steps through the list.

#include "Basterra/IM_Logger.h"
#include "DataModule/Converter/Controller/MediaItemViewCtr.h"
#include "DataModule/Converter/Model/External/IM_MediaItem+Extended.h"
#include "MainModule/Convert/Convertering/ConvertingViewCtrl.h"
#include "MainModule/Convert/Convertering/IEffectWindow.h"
#include "MainModule/Convert/Convertering/IMediaPlayerWindow.h"
#include "MainModule/Convert/Convertering/ITrimWindow.h"
#include "MainModule/Convert/Convertering/IVideoCompressWindow.h"
#include "MainModule/MediaPlayer/MediaPlayerItem.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/ThumbnailCenter.h"

#include <QFileInfo>

#include <cmath>

namespace {

// Edit requests: trim, then the edit window's panes.
constexpr int kEditTrim = 0;
constexpr int kEditCrop = 1;
constexpr int kEditEffect = 2;
constexpr int kEditSubtitle = 3;
constexpr int32_t kThumbnailLevelNormal = 0;

// Trim never gets here, as mediaItemwillEdit() handles it first, so the default case stands for
// the subtitle pane.
int32_t paneForEditType(int type)
{
    switch (type) {
    case kEditCrop:
        return IEffectWindow::kCropPane;
    case kEditEffect:
        return IEffectWindow::kEffectPane;
    default:
        return IEffectWindow::kSubtitlePane;
    }
}

// Drops the fraction: 12.7 gives 12 and 0.9 gives 0. Callers ask for a new thumbnail only above 0,
// so a start within the first second keeps the present picture.
int64_t wholeSeconds(double seconds)
{
    return int64_t(std::trunc(seconds));
}

} // namespace

void ConvertingViewCtrl::setHandOffServices(ConvertingHandOffServices services)
{
    // Only the thumbnail service gets a default, which lets requestThumbnail() call it without a
    // test. The window factories may stay empty and are checked at each use.
    if (!services.requestThumbnail) {
        services.requestThumbnail = [](const QString& path, ThumbnailTarget* target, int64_t seconds) {
            ThumbnailCenter::defaultThumbnailCenter().thumbnailWithMediaPathTargetLevel(path, target,
                                                                                        kThumbnailLevelNormal, seconds);
        };
    }
    m_handOffs = std::move(services);
}

void ConvertingViewCtrl::requestThumbnail(const IM_MediaItem& item, int64_t seconds)
{
    m_handOffs.requestThumbnail(item.mediaPath(), this, seconds);
}

// Runs the row's present format through setConverterFormat() again, for changes that leave the
// format itself alone, such as another subtitle or track.
void ConvertingViewCtrl::reapplyRowFormat(MediaItemViewCtr& row)
{
    if (const auto item = row.mediaItem()) {
        setConverterFormat(row, item->formatId());
    }
}

// ---- edits

void ConvertingViewCtrl::mediaItemwillEdit(MediaItemViewCtr* rawRow, int type)
{
    // The shared pointer is held for the whole call, so the row outlives the modal window even if
    // it leaves the list meanwhile.
    const auto row = sharedRow(rawRow);
    const auto item = row ? row->mediaItem() : nullptr;
    IM_Logger::share().logDebug("%s Enter type:%d file:%s", __func__, type,
                                qUtf8Printable(item ? item->mediaPath() : QString()));
    if (!item || type < kEditTrim || type > kEditSubtitle) {
        return;
    }
    if (type == kEditTrim) {
        std::unique_ptr<ITrimWindow> window = m_handOffs.createTrimWindow ? m_handOffs.createTrimWindow() : nullptr;
        if (!window) {
            IM_Logger::share().logError("%s no trim window", __func__);
            return;
        }
        const int result = window->runModalWithMediaItem(item, listWindowFrame(), false);
        // Any other result, such as a cancelled window, leaves the row as it was.
        if (result != ITrimWindow::SectionsJoined && result != ITrimWindow::SectionsSplit) {
            return;
        }
        // Joined sections stay one item, which needs just a new thumbnail at its trimmed start.
        // Split sections become rows of their own, and no pictures are passed, so each part asks
        // for its own.
        if (result == ITrimWindow::SectionsJoined) {
            if (const int64_t begin = wholeSeconds(item->trimBegin()); begin > 0) {
                requestThumbnail(*item, begin);
            }
        } else {
            cutTrimsMediaItem(*row, {});
        }
        // The compression settings are read before the format is applied and put back after it, so
        // setting the format again does not cost the row its compression.
        const QVariantMap compress = row->compressParam();
        setConverterFormat(*row, item->formatId());
        if (!compress.isEmpty()) {
            setCompressionInfo(*row, compress);
        }
        row->updateMediaItem();
        row->setHasEdited();
        refreshConvertingTableview();
        return;
    }

    // The edit window is to start from the row's own output size, so this runs before it opens.
    restoreMediaItemEncResolution(*row);
    const int32_t pane = paneForEditType(type);
    std::unique_ptr<IEffectWindow> window =
        m_handOffs.createEffectWindow ? m_handOffs.createEffectWindow(pane) : nullptr;
    if (!window) {
        IM_Logger::share().logError("%s no edit window", __func__);
        return;
    }
    // The window gets every editable item, not just the clicked one, and may change several. That
    // is why the results are matched against all rows below.
    window->resetMediaItemArray(getEffectMediaItemArray());
    window->setMediaItemViewCtrl(row.get());
    window->runModalWithMediaItem(item, pane, listWindowFrame(), false);
    // The result is fetched before the window is destroyed, and the window is gone before any row
    // is updated.
    const QList<std::shared_ptr<IM_MediaItem>> changed = window->changedMediaItemArray();
    window.reset();
    // The loop walks a copy of the array, so a change to the list by the methods called here
    // cannot upset it.
    for (const auto& node : QList<std::shared_ptr<MediaItemViewCtr>>(m_mediaNodeArray)) {
        const auto nodeItem = node->mediaItem();
        if (!nodeItem || !changed.contains(nodeItem)) {
            continue;
        }
        // An item with its own crop size takes the other path, which works from that size instead
        // of applying the format again.
        if (!nodeItem->isIRMCropSize()) {
            setConverterFormat(*node, nodeItem->formatId());
        } else {
            changeItemCtrlEncParamUseIRMCropSize(*node);
        }
        node->updateMediaItem();
        node->setHasEdited();
    }
    refreshConvertingTableview();
}

// Affects only items that use a crop size: the width and height kept by the row overwrite those in
// the encode parameters. Other items are left alone.
void ConvertingViewCtrl::restoreMediaItemEncResolution(MediaItemViewCtr& row)
{
    const auto item = row.mediaItem();
    if (item && item->isIRMCropSize()) {
        item->encodeParam()->video.width = row.encWidth();
        item->encodeParam()->video.height = row.encHeight();
    }
}

// An item qualifies when it has video, its video is not disabled and its source is still on disk.
// The result follows the list order.
QList<std::shared_ptr<IM_MediaItem>> ConvertingViewCtrl::getEffectMediaItemArray() const
{
    QList<std::shared_ptr<IM_MediaItem>> items;
    for (const auto& row : m_mediaNodeArray) {
        const auto item = row->mediaItem();
        if (item && item->hasVideo() && item->encodeParam()->VideoDisable == 0 && isSourceFileExists(*item)) {
            items << item;
        }
    }
    return items;
}

// The row keeps the first section and each further one becomes a new row directly below it. With
// three sections on row 4, the row holds the first and the others go in at 5 and 6. `thumbnails`
// runs parallel to the sections; where it is too short, a picture is requested.
void ConvertingViewCtrl::cutTrimsMediaItem(MediaItemViewCtr& row, const QList<QImage>& thumbnails)
{
    const auto item = row.mediaItem();
    if (!item) {
        return;
    }
    // The sections are copied out first, because the item's own list is emptied next.
    const QList<std::shared_ptr<TrimSection>> sections = item->trimSections();
    if (sections.isEmpty()) {
        return;
    }
    IM_Logger::share().logInfo("%s MediaItem split to %d mediaItem.", __func__, int(sections.size()));
    item->removeAllTrimSections();
    item->addTrimSection(sections.first());
    if (const int64_t begin = wholeSeconds(item->trimBegin()); begin > 0) {
        if (!thumbnails.isEmpty()) {
            item->setImage(thumbnails.first());
        } else {
            requestThumbnail(*item, begin);
        }
    }
    if (sections.size() < 2) {
        return;
    }
    QList<std::shared_ptr<IM_MediaItem>> parts;
    for (qsizetype i = 1; i < sections.size(); ++i) {
        // An item that was never probed has no program to start from: its copy stands in.
        std::shared_ptr<IM_MediaItem> part =
            !item->programInfo() ? item->copy()
            : item->mediaType() == kMediaTypeDVDTitle
                ? IM_MediaItem::createDVDItemWithTitleInfo(item->programInfo(), item->mediaFileInfo())
                : std::make_shared<IM_MediaItem>(item->programInfo(), item->mediaFileInfo());
        part->id3Info()->setVideoKind(part->hasVideo() ? kVideoKindMovie : kVideoKindMusic);
        *part->mediaInfo() = *item->mediaInfo();
        // Whatever sections the new part started with are cleared, so it holds exactly the one at
        // i.
        part->removeAllTrimSections();
        part->addTrimSection(sections.at(i));
        if (const int64_t begin = wholeSeconds(part->trimBegin()); begin > 0) {
            if (i < thumbnails.size()) {
                part->setImage(thumbnails.at(i));
            } else {
                requestThumbnail(*part, begin);
            }
        }
        parts << part;
    }
    // One past the row's own position puts the parts right after it, in section order.
    const int64_t index = indexOfRow(&row);
    insertMediaFiles(parts, uint64_t(index + 1), true);
}

// ---- playing

bool ConvertingViewCtrl::isSourceFileExists(const IM_MediaItem& item)
{
    QString path = item.mediaPath();
    // A colon among the last four characters starts a suffix that is not part of the file name:
    // "/d/movie.iso:12" is looked up as "/d/movie.iso". A colon further left stays in the path.
    const qsizetype colon = path.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0 && colon >= path.size() - 4) {
        path.truncate(colon);
    }
    return !path.isEmpty() && QFileInfo::exists(path);
}

void ConvertingViewCtrl::mediaItemwillPlay(MediaItemViewCtr* rawRow)
{
    const auto row = sharedRow(rawRow);
    const auto item = row ? row->mediaItem() : nullptr;
    if (!item || !isSourceFileExists(*item)) {
        return;
    }
    IM_Logger::share().logInfo("_mediaNodeArray:%d  -- %s", int(m_mediaNodeArray.size()),
                               qUtf8Printable(item->mediaPath()));
    IMediaPlayerWindow* player = m_handOffs.sharedPlayerWindow ? m_handOffs.sharedPlayerWindow() : nullptr;
    if (!player) {
        IM_Logger::share().logError("%s no player window", __func__);
        return;
    }
    // The index is set only once a player exists, and before the list becomes its delegate, so
    // that next and previous count from this row.
    m_playIndex = indexOfRow(row.get());
    IM_Logger::share().logInfo("playWillStart:%d", int(m_playIndex));
    const auto playItem = playItemAtIndex(m_playIndex);
    player->setCastPlayBtnHidden(true);
    player->setListDelegate(this);
    player->setOriginVRMode(MediaItemExtended::getVRMode(*item));
    player->playMediaItemByMPlayer(item);
    player->setPlayItem(playItem);
}

void ConvertingViewCtrl::playSelectItem()
{
    if (const auto row = selectedRow()) {
        mediaItemwillPlay(row.get());
    }
}

// Builds the full entry for a row, with its subtitle, audio and disc choices; null when the index
// has no row or the row has no item.
std::shared_ptr<MediaPlayerItem> ConvertingViewCtrl::playItemAtIndex(int64_t index) const
{
    const auto row = rowAt(index);
    const auto item = row ? row->mediaItem() : nullptr;
    if (!item) {
        return nullptr;
    }
    // The file info's name is a display name; the player needs the file itself.
    const auto fileInfo = item->mediaFileInfo();
    const QString path =
        fileInfo && !fileInfo->mediaFilePath().isEmpty() ? fileInfo->mediaFilePath() : item->mediaPath();
    auto playItem = MediaPlayerItem::playItemWithFilePath(path, item->externalSubtitlePathArray());
    // Either the external subtitle file or the embedded track is selected, never both.
    if (item->useExternalSubtitle()) {
        playItem->setSelectedExternalSubtitle(item->externalSubtitlePath());
    } else {
        playItem->setSelectedInnerSubtitleId(item->iDOfSelectedSubtitle());
    }
    if (item->isDVDChapter() || item->isDVDTitle()) {
        // A disc item without program info gets -1 as its program.
        playItem->setProgramID(item->programInfo() ? item->programInfo()->ID : -1);
        playItem->setSourceType(MediaPlayerItem::kSourceTypeDiscTitle);
    }
    playItem->setAudioStreamID(item->iDOfSelectedAudioStream());
    return playItem;
}

// Lighter than playItemAtIndex(): it carries the path alone, without subtitle, audio or disc
// choices. The steps to the next and previous entry use it.
std::shared_ptr<MediaPlayerItem> ConvertingViewCtrl::playItemOfRow(int64_t index) const
{
    const auto row = rowAt(index);
    const auto item = row ? row->mediaItem() : nullptr;
    return item ? MediaPlayerItem::playItemWithFilePath(item->mediaPath(), {}) : nullptr;
}

// Moves the play index and wraps at both ends: in a list of three, 2 steps forward to 0 and 0
// steps back to 2. An empty list answers -1 and leaves the index as it was.
int64_t ConvertingViewCtrl::stepPlayIndex(int step)
{
    const int64_t count = m_mediaNodeArray.size();
    if (count == 0) {
        return -1;
    }
    int64_t next = m_playIndex + step;
    if (next >= count) {
        next = 0;
    } else if (next < 0) {
        next = count - 1;
    }
    m_playIndex = next;
    return next;
}

bool ConvertingViewCtrl::nextPlayItemEnabled()
{
    // Signed throughout: with no rows, "rows - 1" is -1, not a huge unsigned number.
    const int64_t count = m_mediaNodeArray.size();
    // True only when a row follows the played one: of three rows, 0 and 1 qualify and 2 does not,
    // although nextPlayItem() itself would wrap to the first.
    return m_playIndex >= 0 && m_playIndex < count - 1;
}

std::shared_ptr<MediaPlayerItem> ConvertingViewCtrl::nextPlayItem()
{
    // Asking moves the list on, so each call yields the following entry; it is not a way to peek.
    const int64_t index = stepPlayIndex(1);
    return index < 0 ? nullptr : playItemOfRow(index);
}

std::shared_ptr<MediaPlayerItem> ConvertingViewCtrl::previousItem()
{
    const int64_t index = stepPlayIndex(-1);
    return index < 0 ? nullptr : playItemOfRow(index);
}

std::shared_ptr<IM_MediaItem> ConvertingViewCtrl::nextMediaItem()
{
    // For an empty list the step is -1, and this relies on rowAt() giving null for it.
    const auto row = rowAt(stepPlayIndex(1));
    return row ? row->mediaItem() : nullptr;
}

std::shared_ptr<IM_MediaItem> ConvertingViewCtrl::prevMediaItem()
{
    const auto row = rowAt(stepPlayIndex(-1));
    return row ? row->mediaItem() : nullptr;
}

// ---- tools and settings

void ConvertingViewCtrl::mediaItemWillCompress(MediaItemViewCtr* rawRow)
{
    const auto row = sharedRow(rawRow);
    const auto item = row ? row->mediaItem() : nullptr;
    // Single rows cannot be compressed while m_blMegerVideo is set.
    if (!item || m_blMegerVideo) {
        return;
    }
    std::unique_ptr<IVideoCompressWindow> window =
        m_handOffs.createVideoCompressWindow ? m_handOffs.createVideoCompressWindow() : nullptr;
    if (!window) {
        IM_Logger::share().logError("%s no compressor window", __func__);
        return;
    }
    // The window opens with the row's present settings, and they are replaced only on
    // confirmation.
    window->setCompressParam(row->compressParam());
    if (window->runModalWithMediaItem(item) == IVideoCompressWindow::kConfirmed) {
        setCompressionInfo(*row, window->compressParam());
    }
}

void ConvertingViewCtrl::mediaItemDidChangeSubtitle(MediaItemViewCtr* rawRow)
{
    if (const auto row = sharedRow(rawRow)) {
        // The reset comes before the format is applied again. A track change, handled below,
        // applies the format without it.
        mediaItemWillResetWhenFinish(row.get());
        reapplyRowFormat(*row);
    }
}

void ConvertingViewCtrl::mediaItemTrackDidChange(MediaItemViewCtr* rawRow)
{
    if (const auto row = sharedRow(rawRow)) {
        reapplyRowFormat(*row);
    }
}
