/*
 * Decides whether an item's streams can be copied instead of encoded, and leaves its record and
 * copy flags in line with that decision. Edits that rule copying out are looked for first; if
 * there are none, the engine judges a scratch record built from the source's values. Accepted
 * parts are written into the item, and the automatic fields of what must be encoded are adjusted
 * afterwards. Both entry points share this path, so asking the question changes the item.
 */
#include "DataModule/Converter/Model/External/IM_MediaItem+Extended.h"

#include "Basterra/IM_Logger.h"
#include "Questrel/IM_MediaItem.h"
#include "Velmora/FormatItem.h"
#include "Velmora/IM_CheckEncodeParam.h"
#include "Velmora/IM_ReadLossParams.h"

#include <cmath>

namespace MediaItemExtended {

namespace {

// 126 is 2+4+8+16+32+64, bits 1 to 6; the audio mask 112 is 16+32+64, its upper three bits.
constexpr uint32_t kAllAutoBits = 126;
constexpr uint32_t kAudioAutoBits = 112;

// List takes the hardware name from the format's device id, honours the caller's fourCC choice,
// refuses to copy video for VR formats and lets a device impose its audio code. Item uses the
// current format name and passes true for the fourCC choice.
enum class LosslessForm { Item, List };

bool decideLossless(IM_MediaItem& item, LosslessForm form, bool useAutoMatchfourCC)
{
    tagMediaInfo& info = *item.mediaInfo();
    // Cleared up front so that an item ruled out below does not keep flags from an earlier run.
    info.bVideoCopied = 0;
    info.bAudioCopied = 0;
    info.bEstimateFromSource = 0;
    const std::shared_ptr<FormatItem> format = formatItem(item);
    const QString hardware =
        form == LosslessForm::List ? (format ? format->deviceId().toLower() : QString()) : currentFormatName(item);
    const IM_CheckEncodeParam& check = IM_CheckEncodeParam::defaultCheckEncodeParam();

    bool videoCopied = false;
    if (!isAffectLossless(item)) {
        // The source's own stream values in every automatic field; the engine says what it can copy.
        tagEncodeParamEx param = encParamByHandledAutoMask(item, encAutoFlag(item) & kAllAutoBits, true);
        const uint16_t copyable = IM_ReadLossParams::defaultReadLossParams().checkLossLessOutPutParams(
            &param, format ? format->getAudioEncList() : QList<uint32_t>(),
            format ? format->getVideoEncList() : QList<uint32_t>(), hardware, &item,
            form == LosslessForm::List ? useAutoMatchfourCC : true);
        // Snapped before the check, so that the checked rate is also the one stored if the video
        // is copied.
        param.video.frameRate = losslessFrameRate(param.video.frameRate);
        const uint16_t valid = check.checkInputParamforUserInputParamEX(&param);

        // In both results the low byte speaks for video and the high byte for audio, and a stream
        // needs both to agree. With copyable 0x0101 and valid 0x0001, video is copied and audio is
        // not.
        videoCopied = (copyable & 0xFF) != 0 && (valid & 0xFF) != 0;
        if (form == LosslessForm::List && format && format->isVR()) {
            videoCopied = false;
        }
        if (videoCopied) {
            item.encodeParam()->video = param.video;
            info.bVideoCopied = 1;
        } else if (form == LosslessForm::List) {
            IM_Logger::share().logInfo("checkInputParamforUserInputParamEX bDecVideoStreamLossless: NO");
        }
        // Judged apart from the video: audio may be copied while the picture is encoded, as with a
        // VR format.
        if ((copyable & 0xFF00) != 0 && valid >= 0x100) {
            item.encodeParam()->audio = param.audio;
            info.bAudioCopied = 1;
        }
    }

    if (videoCopied) {
        // Just the audio bits are adjusted here, so the source values stored for the copied video
        // stay as they are.
        if (info.bAudioCopied == 0) {
            autoAdjustEncodeParam(item, encAutoFlag(item) & kAudioAutoBits);
            check.checkInputParamforUserInputParamEX(item.encodeParam());
        }
    } else {
        autoAdjustEncodeParam(item, encAutoFlag(item) & kAllAutoBits);
        const tagVideoEncParam& video = item.encodeParam()->video;
        if (video.frameRate <= 60.0 && video.width < 1921 && video.height < 1089) {
            check.checkInputParamforUserInputParamEX(item.encodeParam());
        }
        if (form == LosslessForm::List) {
            // A nonzero code means the device demands that audio format, so a copy granted above
            // is withdrawn.
            if (const uint32_t deviceAudio = IM_ReadLossParams::deviceAudioFourCC(hardware, &item)) {
                info.bAudioCopied = 0;
                item.encodeParam()->audio.fourCC = deviceAudio;
            }
        }
    }
    // Several tracks going out are never a plain copy.
    return videoCopied && info.bMultiTrack == 0;
}

} // namespace

// True means copying is ruled out; the first reason found ends the search.
bool isAffectLossless(const IM_MediaItem& item)
{
    const tagMediaInfo& info = *item.mediaInfo();
    if (!item.canTryLossless()) {
        return true;
    }
    if (const auto program = item.programInfo()) {
        if (const VideoStreamInfo* video = program->videoStreamInfos.itemAtIndex(0);
            video && video->GetSrcRotate() != 0) {
            return true;
        }
    }
    // Index 0 is the first real track: any chosen track is burnt in.
    if ((item.indexOfSelectedSubtitle() >= 0 && !item.isNoSubtitle()) || item.useExternalSubtitle()) {
        return true;
    }
    // The crop must be the whole source picture: for 1920 x 1080 that is exactly {0, 0, 1920,
    // 1080}.
    if (!(info.crop == tagRECT{0, 0, info.srcWidth, info.srcHeight})) {
        return true;
    }
    const auto& sections = item.trimSections();
    // One section as long as the item counts as untrimmed, with 1e-6 allowed for rounding. Two
    // sections rule copying out even if together they cover everything.
    if (!sections.isEmpty() && (sections.size() != 1 || std::abs(item.trimLength() - item.length()) > 1e-6)) {
        return true;
    }
    const tagEffectData& effect = info.effect;
    // Volume is neutral at 100, the other numbers at 0. A changed volume blocks the video copy as
    // well.
    if (effect.volume != 100 || effect.brightness != 0 || effect.contrast != 0 || effect.saturation != 0 ||
        effect.onlyCopied != 0 || effect.enhance != 0 || !effect.effectID.isEmpty() || effect.deinterlace != 0 ||
        !(info.rotation == tagRotationData{})) {
        return true;
    }
    const tagVideoEncParam& video = item.encodeParam()->video;
    // Both fields survive giveFormatDefaults, so choosing another format does not lift this bar.
    if (video.editField8 != 1 || video.editField9 != 0) {
        return true;
    }
    if (item.enableWatermark() || item.useImageWatermark()) {
        return true;
    }
    return item.bUse2Dto3D();
}

// Replaces a rounded rate with the exact fraction: 23.976 becomes 24000/1001. The limits are
// exclusive, so 23.98 stays as it is, and so do 24 and 25.
double losslessFrameRate(double rate)
{
    struct Snap {
        double above, below, rate;
    };
    static constexpr Snap kSnaps[] = {
        {23.969, 23.98, 24000.0 / 1001.0},
        {29.969, 29.98, 30000.0 / 1001.0},
        {14.979, 14.99, 15000.0 / 1001.0},
        {59.9, 59.99, 60000.0 / 1001.0},
    };
    for (const Snap& snap : kSnaps) {
        if (rate > snap.above && rate < snap.below) {
            return snap.rate;
        }
    }
    return rate;
}

bool isMediaItemLossless(IM_MediaItem& item)
{
    return decideLossless(item, LosslessForm::Item, true);
}

bool isMediaItemLosslessForList(IM_MediaItem& item, bool useAutoMatchfourCC)
{
    return decideLossless(item, LosslessForm::List, useAutoMatchfourCC);
}

} // namespace MediaItemExtended
