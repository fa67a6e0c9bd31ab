/*
 * Gives a media item an output format or a compression target and passes the result on to the list
 * row. A format id is looked up in the catalogue, the format's record replaces the item's, and the
 * fields that belong to the item are put back before the stream-copy test runs on the merged
 * record. Compression settings go on top of a record the item already has. The crop step reads the
 * size held by the row, so the row must have the new size first. The paths end with
 * compressionTarget at 1 for compression and 0 for conversion.
 */
#include "DataModule/Converter/Model/External/IM_MediaItem+Extended.h"

#include "Basterra/IM_Logger.h"
#include "DataModule/Converter/Controller/MediaItemViewCtr.h"
#include "DataModule/Converter/ConverterConstants.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/QuestrelGeometry.h"
#include "Velmora/EncFormatMgr.h"
#include "Velmora/FormatItem.h"
#include "Velmora/IM_CheckEncodeParam.h"

#include <algorithm>
#include <array>
#include <functional>

namespace MediaItemExtended {

namespace {

// A compressor target of 1.5 Mbit/s when the dialog gives no rate.
constexpr int32_t kDefaultCompressBitRate = 1500000;

std::shared_ptr<FormatItem> catalogueFormat(int32_t formatID)
{
    EncFormatMgr* formats = EncFormatMgr::sharedManager();
    return formats ? formats->formatItemForID(formatID) : nullptr;
}

// The order is shared with putItemOwnedVideoFields: position 2 is editField12 in both. A field
// added here needs the same place there, or values land in the wrong field.
std::array<int32_t, 6> itemOwnedVideoFields(const tagVideoEncParam& video)
{
    return {video.editField8,  video.editField9,  video.editField12,
            video.editField13, video.editField14, video.editField15};
}

void putItemOwnedVideoFields(tagVideoEncParam& video, const std::array<int32_t, 6>& fields)
{
    video.editField8 = fields[0];
    video.editField9 = fields[1];
    video.editField12 = fields[2];
    video.editField13 = fields[3];
    video.editField14 = fields[4];
    video.editField15 = fields[5];
}

void logParameters(const IM_MediaItem& item, const tagEncodeParamEx& defaults)
{
    IM_Logger::share().logInfo("[enCodecParamsManager_ currntEncodeParam] width = %d, %d, %d", defaults.video.width,
                               defaults.video.height, defaults.video.bitRate);
    IM_Logger::share().logInfo("mediaItem setEncodeParam = %s", qUtf8Printable(outputFilePath(item)));
}

// The largest record that passes is 1920 x 1088 at 60 frames per second; callers leave a bigger
// one, such as 3840 x 2160, unchecked. decideLossless applies the same limits in its own code.
bool withinCheckLimits(const tagEncodeParamEx& param)
{
    return param.video.frameRate <= 60.0 && param.video.width < 1921 && param.video.height < 1089;
}

} // namespace

// The item's own fields and VR mode are read before setEncodeParam and written back after it. Read
// any later, they would be the format's values and the item's edits would be lost.
void giveFormatDefaults(IM_MediaItem& item, const tagEncodeParamEx& defaults)
{
    const auto owned = itemOwnedVideoFields(item.encodeParam()->video);
    const int32_t vrMode = getVRMode(item);
    item.setEncodeParam(&defaults);
    putItemOwnedVideoFields(item.encodeParam()->video, owned);
    setVRMode(item, vrMode);
    logParameters(item, defaults);
}

// Gives 1 when the format takes several tracks and either more than one audio track is selected
// with a non-empty language list, or all subtitles are kept. Two selected tracks with an empty
// language list therefore give 0 unless the subtitles are kept.
uint8_t multiTrackFlag(const IM_MediaItem& item)
{
    if (!item.formatSupportMultiTrack()) {
        return 0;
    }
    const auto& tracks = item.mediaInfo()->audioTracks;
    int selected = 0;
    for (const auto& track : tracks) {
        selected += track.selected != 0 ? 1 : 0;
    }
    if (!item.audioLangs().isEmpty() && selected > 1) {
        return 1;
    }
    return item.isKeepAllSubtitle() ? 1 : 0;
}

namespace {

// The one way a format reaches an item: the format's default record with the catalogue's
// extension, the item-owned fields kept (and a user's disabled audio while the format stays and
// does not disable audio itself), the stream-copy test and the VR picture. `onNewFormat` runs when
// the item's format id changes, before the record is replaced. Answers whether the video stream
// is copied. `edited`, when given, stands for the format's default record.
bool giveItemFormat(IM_MediaItem& item, const FormatItem& format, bool useAutoMatchfourCC,
                    const std::function<void()>& onNewFormat, const tagEncodeParamEx* edited = nullptr)
{
    tagEncodeParamEx defaults{};
    if (edited) {
        defaults = *edited;
    } else {
        format.getDefaultSettings(&defaults);
    }
    // A format without an extension leaves the output name as it was.
    if (!format.formatExt().isEmpty()) {
        item.setDstName(item.dstTitle() + format.formatExt());
    }
    // Compared before setFormatId, since afterwards the two ids would no longer differ.
    const bool changed = item.formatId() != format.iD();
    if (changed) {
        item.setFormatId(format.iD());
        if (onNewFormat) {
            onNewFormat();
        }
    }
    // Both old values must be taken before giveFormatDefaults replaces the record they are read
    // from.
    const int32_t oldWidth = item.encodeParam()->video.width;
    const int32_t oldAudioDisable = item.encodeParam()->AudioDisable;
    giveFormatDefaults(item, defaults);
    // With the same format and defaults of 0, an old AudioDisable of 1 survives; after a change of
    // format the new default of 0 stands.
    if (!changed && defaults.AudioDisable == 0) {
        item.encodeParam()->AudioDisable = oldAudioDisable;
    }
    // Has to precede the stream-copy test, which answers false for an item whose bMultiTrack is
    // set.
    item.mediaInfo()->bMultiTrack = multiTrackFlag(item);
    const bool lossless = isMediaItemLosslessForList(item, useAutoMatchfourCC);
    if (format.isVR()) {
        specialAdjustVRResolution(item);
    }
    // Compared last, because the stream-copy test can also rewrite the video part of the record,
    // not just the defaults.
    if (item.encodeParam()->video.width != oldWidth && item.hasVideo()) {
        item.resetSubTitleFontSize();
    }
    return lossless;
}

} // namespace

// An unknown format or a row without an item returns before anything is touched, so the row keeps
// its old state. Otherwise the item is changed first and the row is then filled from it.
void changeItemCtrlEncParam(MediaItemViewCtr& row, int32_t formatID, bool useAutoMatchfourCC,
                            const tagEncodeParamEx* edited)
{
    const auto format = catalogueFormat(formatID);
    const auto item = row.mediaItem();
    if (!format || !item) {
        return;
    }
    // Compression settings from an earlier setCompressionInfo no longer apply once a converter
    // format is chosen.
    row.setCompressParam({});
    const bool lossless = giveItemFormat(
        *item, *format, useAutoMatchfourCC, [&row] { row.setAudioTrackList(); }, edited);
    row.setIsSmartCovert(lossless);
    row.setEncodeParam(item->encodeParam());
    // The crop step below starts from these two row values, so they must be stored before it is
    // called.
    row.setEncWidth(item->encodeParam()->video.width);
    row.setEncHeight(item->encodeParam()->video.height);
    if (item->isIRMCropSize()) {
        changeItemCtrlEncParamUseIRMCropSize(row);
    }
    item->encodeParam()->video.compressionTarget = 0;
}

void setConverterFormat(MediaItemViewCtr& row, int32_t formatID)
{
    changeItemCtrlEncParam(row, formatID, true);
}

// Returns the id of the format really used, which differs from formatID when the catalogue lacks
// it and the default steps in. With no default either, it returns -1 and the item is unchanged.
int32_t changeItemEncParamForCompress(IM_MediaItem& item, int32_t formatID, bool useAutoMatchfourCC)
{
    auto format = catalogueFormat(formatID);
    if (!format) {
        EncFormatMgr* formats = EncFormatMgr::sharedManager();
        format = formats ? formats->defaultFormatItem() : nullptr;
        IM_Logger::share().logError("The catalogue has no format %d; the compressor uses its default format %d",
                                    formatID, format ? format->iD() : -1);
        if (!format) {
            return -1;
        }
    }
    // There is no row to refresh here, so the callback is empty and the stream-copy answer is
    // dropped.
    giveItemFormat(item, *format, useAutoMatchfourCC, {});
    item.encodeParam()->video.compressionTarget = 1;
    return format->iD();
}

void applyCompressionInfo(IM_MediaItem& item, const QVariantMap& dic)
{
    tagEncodeParamEx* param = item.encodeParam();
    const int32_t oldWidth = param->video.width;
    logParameters(item, *param);
    IM_Logger::share().logInfo("CompressionInfo : %s", qUtf8Printable(QStringList(dic.keys()).join(QLatin1Char(','))));
    // This value is kept aside until the end: without a rate in the map, 1500000 is what the
    // record finally gets.
    int32_t rate = kDefaultCompressBitRate;
    // The map holds kbit/s and the record bit/s: 2500, if above the floor, becomes 2500000. Text
    // that is no number reads as 0 and so gives the floor.
    if (dic.contains(kVCompressBitRateKey)) {
        // A target below what the audio alone needs gives no rate of its own: the encoder's floor.
        rate = std::max(dic.value(kVCompressBitRateKey).toInt(), kMinimumCompressBitRateKbps) * 1000;
        param->video.bitRate = rate;
    }
    // The width key alone decides, so a map that has it must carry the height too. A given size
    // turns automatic sizing off, otherwise it is turned on.
    if (dic.contains(kVCompressWidthKey)) {
        param->video.width = dic.value(kVCompressWidthKey).toInt();
        param->video.height = dic.value(kVCompressHeightKey).toInt();
        setEncParam(item, kEncAutoSize, false);
    } else {
        setEncParam(item, kEncAutoSize, true);
    }
    autoAdjustEncodeParam(item, encAutoFlag(item) & 126);
    if (withinCheckLimits(*param)) {
        IM_CheckEncodeParam::defaultCheckEncodeParam().checkInputParamforUserInputParamEX(param);
    }
    IM_Logger::share().logInfo("autoAdjustEncodeParam nBitrate=%d", param->video.bitRate);
    // The adjustment and the check both work on this record and may alter its rate, so the
    // requested one is written again. The log line above shows the rate before this step.
    param->video.bitRate = rate;
    // A compressed output is always encoded again.
    item.mediaInfo()->bVideoCopied = 0;
    item.mediaInfo()->bAudioCopied = 0;
    item.mediaInfo()->bEstimateFromSource = 0;
    param->audio.bKeepSourceRate = 0;
    if (param->video.width != oldWidth && item.hasVideo()) {
        item.resetSubTitleFontSize();
    }
    param->video.compressionTarget = 1;
}

// The row is told that this is no stream copy, in line with the copy flags applyCompressionInfo
// has just cleared, and keeps the map as its current compression settings.
void setCompressionInfo(MediaItemViewCtr& row, const QVariantMap& dic)
{
    const auto item = row.mediaItem();
    if (!item) {
        return;
    }
    applyCompressionInfo(*item, dic);
    row.setIsSmartCovert(false);
    row.setEncodeParam(item->encodeParam());
    row.setCompressParam(dic);
}

// Fits the output size to the shape of the crop rectangle and fixes it there by turning automatic
// sizing off. Items without such a crop are left alone.
void changeItemCtrlEncParamUseIRMCropSize(MediaItemViewCtr& row)
{
    const auto item = row.mediaItem();
    if (!item || !item->isIRMCropSize()) {
        return;
    }
    tagEncodeParamEx* param = item->encodeParam();
    const int32_t oldWidth = param->video.width;
    int32_t width = param->video.width;
    int32_t height = param->video.height;
    // The row's size is the starting point when both sides are at least 1; otherwise the record's
    // own size is used, never a mix of the two.
    if (row.encWidth() >= 1 && row.encHeight() >= 1) {
        width = row.encWidth();
        height = row.encHeight();
    }
    adjustResolution(width, height, getRectRatio(*item->cropRect()));
    param->video.width = width;
    param->video.height = height;
    setEncParam(*item, kEncAutoSize, false);
    autoAdjustEncodeParam(*item, encAutoFlag(*item) & 126);
    if (withinCheckLimits(*param)) {
        IM_CheckEncodeParam::defaultCheckEncodeParam().checkInputParamforUserInputParamEX(param);
    }
    // Overrides the answer changeItemCtrlEncParam may have stored just before, as the cropped
    // picture has to be encoded.
    row.setIsSmartCovert(false);
    row.setEncodeParam(item->encodeParam());
    if (item->encodeParam()->video.width != oldWidth && item->hasVideo()) {
        item->resetSubTitleFontSize();
    }
    item->encodeParam()->video.compressionTarget = 0;
}

} // namespace MediaItemExtended
