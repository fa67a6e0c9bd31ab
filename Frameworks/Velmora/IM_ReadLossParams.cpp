/*
 * Compares a source's selected sound and picture with an encode record and answers which of them
 * can be copied. The check finds the encoder in the format's lists that writes the source's codec,
 * then tests it against the container, the record and the device, settling the sound before the
 * picture. With auto matching the record is edited in place, so the returned bits describe the
 * record as it is after the call. The catalogue is the one given at construction or else the
 * shared manager's, looked up again at each call.
 */
#include "Velmora/IM_ReadLossParams.h"

#include "Velmora/EncFormatMgr.h"
#include "Velmora/FormatCatalogue.h"
#include "Velmora/FormatItem.h"

#include "Basterra/BasterraHelpers.h"
#include "Basterra/IM_Logger.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVCodecTable.h"
#include "Questrel/QVFourCC.h"

#include <cmath>

namespace {

const QStringList kFirstAppleTVs = {QStringLiteral("appletv"), QStringLiteral("appletv2"),
                                    QStringLiteral("thenewappletv")};

// Falls back to the first stream when no ID matches, so an unset selection can still yield a
// stream. Callers test the result for null.
template <class Info> const Info* selectedStream(const StreamInfoList<Info>& streams, int32_t selectedID)
{
    for (const Info& info : streams) {
        if (info.ID == selectedID) {
            return &info;
        }
    }
    return streams.itemAtIndex(0);
}

// The format's encoder that writes the source's codec; 0 when none does.
uint32_t matchingEncoder(const FormatCatalogue& catalogue, const QList<uint32_t>& encoders, uint32_t sourceFourCC)
{
    const QVCodecEntry* source = QVCodecTable::entryForFourCC(sourceFourCC);
    if (!source) {
        return 0;
    }
    // Codecs are compared by name, not by FourCC, so two FourCCs of one codec still match. The
    // first match in list order wins, and a nonzero result has a catalogue entry, which the caller
    // relies on when it dereferences that entry.
    for (uint32_t code : encoders) {
        const FormatCodecInfo* info = catalogue.codec(code);
        if (info && info->codec == QLatin1String(source->ffmpegName)) {
            return code;
        }
    }
    return 0;
}

bool isPcm(uint32_t fourCC)
{
    const QString name = FourCCToString(fourCC);
    return name == QLatin1String("PCM ") || name == QLatin1String("PC24");
}

std::shared_ptr<FormatItem> deviceFormat(const FormatCatalogue& catalogue, const QString& hardware)
{
    // Without this test an empty name would match an item whose device ID is empty. A null result
    // means that no device limits apply.
    if (hardware.isEmpty()) {
        return nullptr;
    }
    for (const auto& item : catalogue.items()) {
        if (item->deviceId().compare(hardware, Qt::CaseInsensitive) == 0) {
            return item;
        }
    }
    return nullptr;
}

} // namespace

uint32_t IM_ReadLossParams::deviceAudioFourCC(const QString& hardware, const IM_MediaItem* sourceFileMediaInfo)
{
    // The list is in lower case, so the name is lowered first: AppleTV2 matches appletv2.
    if (!sourceFileMediaInfo || !sourceFileMediaInfo->programInfo() || !kFirstAppleTVs.contains(hardware.toLower())) {
        return 0;
    }
    const AudioStreamInfo* sourceAudio = selectedStream(sourceFileMediaInfo->programInfo()->audioStreamInfos,
                                                        sourceFileMediaInfo->iDOfSelectedAudioStream());
    // These players take no 5.1 AAC: the sound is encoded again, as E-AC-3.
    return sourceAudio && sourceAudio->audioInfo.channels >= 6 ? QVFourCC("EAAC") : 0;
}

IM_ReadLossParams::IM_ReadLossParams(std::shared_ptr<const FormatCatalogue> catalogue)
    : m_catalogue(std::move(catalogue))
{
}

IM_ReadLossParams& IM_ReadLossParams::defaultReadLossParams()
{
    static IM_ReadLossParams instance;
    return instance;
}

std::shared_ptr<const FormatCatalogue> IM_ReadLossParams::catalogue() const
{
    // A catalogue given at construction wins over the shared manager's.
    if (m_catalogue) {
        return m_catalogue;
    }
    EncFormatMgr* manager = EncFormatMgr::sharedManager();
    return manager ? manager->catalogue() : nullptr;
}

uint16_t IM_ReadLossParams::checkLossLessOutPutParams(tagEncodeParamEx* param, const QList<uint32_t>& audioEncList,
                                                      const QList<uint32_t>& videoEncList, const QString& hardware,
                                                      const IM_MediaItem* sourceFileMediaInfo,
                                                      bool useAutoMatchfourCC) const
{
    // Holding the shared pointer for the whole call keeps the catalogue alive while raw pointers
    // obtained from it are used below.
    const std::shared_ptr<const FormatCatalogue> catalogue = this->catalogue();
    if (!param || !sourceFileMediaInfo || !catalogue || !sourceFileMediaInfo->programInfo()) {
        return 0;
    }
    const ProgramInfo& program = *sourceFileMediaInfo->programInfo();
    const FormatContainerInfo* container = catalogue->container(param->containerFourCC);
    if (!container) {
        return 0;
    }
    const std::shared_ptr<FormatItem> device = deviceFormat(*catalogue, hardware);

    const AudioStreamInfo* sourceAudio =
        selectedStream(program.audioStreamInfos, sourceFileMediaInfo->iDOfSelectedAudioStream());
    // Returning 0 here rules out copying the video as well, and the record is rewritten even when
    // useAutoMatchfourCC is false.
    if (const uint32_t deviceAudio = deviceAudioFourCC(hardware, sourceFileMediaInfo)) {
        IM_Logger::share().logInfo("appletv change audio fourcc");
        param->audio.fourCC = deviceAudio;
        param->audio.channels = 6;
        return 0;
    }

    // The sound is decided first, so the video rules below see both the record's audio FourCC and the one
    // a copy leaves in it.
    const uint32_t recordAudioFourCC = param->audio.fourCC;
    bool audioCopy = false;
    if (param->AudioDisable == 0 && sourceAudio) {
        const uint32_t match = matchingEncoder(*catalogue, audioEncList, sourceAudio->fourCC);
        const FormatCodecInfo* matchCodec = catalogue->codec(match);
        const FormatCodecInfo* recordCodec = catalogue->codec(param->audio.fourCC);
        const int channels = sourceAudio->audioInfo.channels;
        const int rate = sourceAudio->audioInfo.sampleRate;
        // Every PCM layout probes as the same FourCC, so a copy could carry the wrong byte order or sample
        // width into the new container; encoding PCM again loses nothing and costs little.
        const bool pcm = isPcm(sourceAudio->fourCC) || isPcm(match);
        // matchCodec is known to be non-null only when match is nonzero, so match is tested first.
        // A maxChannels of 0 counts as 8, and an empty rate list accepts any rate. A copy can
        // neither downmix nor resample, so the record must ask for the source's own values: a
        // source with 6 channels and a record asking for 2 is encoded.
        audioCopy = match && !pcm && container->audio.contains(match) &&
                    (useAutoMatchfourCC || (recordCodec && recordCodec->codec == matchCodec->codec)) && channels > 0 &&
                    channels <= (matchCodec->maxChannels ? matchCodec->maxChannels : 8) &&
                    (container->sampleRates.isEmpty() || container->sampleRates.contains(rate)) &&
                    param->audio.channels == channels && param->audio.sampleRate == rate;
        if (audioCopy && useAutoMatchfourCC) {
            param->audio.fourCC = match;
            if (sourceAudio->bitRate > 0) {
                // The cap keeps a rate above INT32_MAX from being mangled by the cast. A source
                // without a known rate leaves the record's value alone.
                param->audio.bitRate = int32_t(std::min<int64_t>(sourceAudio->bitRate, INT32_MAX));
            }
        }
    }

    bool videoCopy = false;
    const VideoStreamInfo* sourceVideo =
        selectedStream(program.videoStreamInfos, sourceFileMediaInfo->iDOfSelectedVideoStream());
    if (param->VideoDisable == 0 && sourceVideo) {
        const uint32_t match = matchingEncoder(*catalogue, videoEncList, sourceVideo->fourCC);
        // The display size is preferred because the record is compared with the picture as shown;
        // a zero falls back to the coded size.
        const int width = sourceVideo->displayWidth ? sourceVideo->displayWidth : sourceVideo->videoSrcInfo.width;
        const int height = sourceVideo->displayHeight ? sourceVideo->displayHeight : sourceVideo->videoSrcInfo.height;
        const double fps = sourceVideo->videoSrcInfo.fps;
        const FormatCodecInfo* recordCodec = catalogue->codec(param->video.fourCC);
        const FormatCodecInfo* matchCodec = catalogue->codec(match);
        // A copy cannot scale, turn or retime the picture. The tolerance absorbs rounding only:
        // 23.976 against 24000/1001 passes, while 23.976 against 24 differs by 0.024 and is
        // encoded.
        videoCopy = match && container->video.contains(match) &&
                    (useAutoMatchfourCC || (recordCodec && recordCodec->codec == matchCodec->codec)) &&
                    param->video.width == width && param->video.height == height &&
                    std::abs(param->video.frameRate - fps) < 0.01 && sourceVideo->rotate == 0;
        if (videoCopy && device) {
            // Either orientation will do: a 1080x1920 source fits a 1920x1080 device.
            const bool fits = (width <= device->width() && height <= device->height()) ||
                              (height <= device->width() && width <= device->height());
            // A maxFps of 0 means no limit. With a limit of 30, 29.97 passes and 50 does not.
            videoCopy = fits && (!device->maxFps() || fps <= device->maxFps() + 0.01);
            // The probe reports no H.264 profile or level, so a source of a higher level than an older
            // device plays could slip through: below level 4.0 the video is encoded again.
            if (videoCopy && matchCodec && matchCodec->codec == QLatin1String("h264") && device->level() > 0 &&
                device->level() < 40) {
                // A device level of 31 ends here, 40 does not, and 0 skips the rule.
                videoCopy = false;
            }
        }
        // Both FourCCs count because auto matching may have replaced the record's: a record that
        // asked for AC-3 still blocks the copy after its sound was rewritten to another codec.
        if (videoCopy && FourCCToString(param->containerFourCC) == QLatin1String("MMP4") &&
            (FourCCToString(recordAudioFourCC) == QLatin1String("AC3 ") ||
             FourCCToString(param->audio.fourCC) == QLatin1String("AC3 "))) {
            videoCopy = false;
        }
        if (videoCopy && useAutoMatchfourCC) {
            param->video.fourCC = match;
            if (sourceVideo->bitRate > 0) {
                param->video.bitRate = int32_t(std::min<int64_t>(sourceVideo->bitRate, INT32_MAX));
            }
        }
    }
    // Both parts copied give 0x101, sound alone 0x100, picture alone 1.
    return uint16_t((videoCopy ? 1 : 0) | (audioCopy ? 0x100 : 0));
}
