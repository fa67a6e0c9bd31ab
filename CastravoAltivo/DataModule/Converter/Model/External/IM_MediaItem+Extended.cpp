/*
 * Answers questions about one media item and writes a few of its settings: VR mode, output name
 * and folder, sizes, stream figures and previews. Results are worked out from the item's media
 * info, encoder record and program, with the format looked up in the shared catalogue by the
 * item's formatId. The size functions build on one another: the source size feeds the largest and
 * smallest compression sizes, the smallest is checked against the rate estimates, and an encoder's
 * floor can then raise it. The media info and encoder record are dereferenced directly, so an item
 * must have both.
 */
#include "DataModule/Converter/Model/External/IM_MediaItem+Extended.h"

#include "DataModule/Converter/ConverterConstants.h"
#include "DataModule/Converter/Model/External/ConverterNumbers.h"
#include "Foundation/Common/CommonConstants.h"
#include "Foundation/Common/CommonFunUI.h"

#include "Platform/AppPaths.h"
#include "Platform/UserDefaults.h"

#include "Basterra/BasterraHelpers.h"
#include "Basterra/IM_Logger.h"
#include "Questrel/IM_MediaItem.h"
#include "Velmora/EncFormatMgr.h"
#include "Velmora/EncodeParamAutomatic.h"
#include "Velmora/FormatCatalogue.h"
#include "Velmora/FormatCodecInfo.h"
#include "Velmora/FormatItem.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QImageReader>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <limits>

namespace MediaItemExtended {

namespace {

using ConverterNumbers::clampToInt32;
using ConverterNumbers::clampToInt64;

struct VRModeEntry {
    int32_t degrees;
    int32_t stereo;
    int32_t playerMode;
    const char* suffix;
};

// The index is the VR mode, so the row order must agree with getVRMode, which works out 2 × stereo
// + 1 for a turn: stereo 2 with 360 degrees gives 5, the last row. A row moved here would change
// what stored pairs mean to the player and the title suffix.
constexpr VRModeEntry kVRModes[] = {
    {0, 0, 0, ""},          {360, 0, 1, "_360"}, {0, 1, 2, "_LR"},
    {360, 1, 2, "_360_LR"}, {0, 2, 5, "_TB"},    {360, 2, 5, "_360_TB"},
};

bool isVRMode(int32_t mode)
{
    // Guards each index into kVRModes; the bound follows the table's size, so an added row is
    // accepted without a change here.
    return mode >= 0 && mode < int32_t(std::size(kVRModes));
}

// Byte rates of the uncompressed and lossless audio outputs: size = length × F × M.
struct AudioOutputRate {
    // Compared with the format's title, not its formalTitle, and the case must match.
    const char* title;
    double perSecond;
    double factor;
};

constexpr AudioOutputRate kAudioOutputRates[] = {
    {"APE", 52500.0, 2.0},
    {"AIFF", 87500.0, 3.0},
    {"WAV", 80000.0, 2.0},
    {"FLAC", 60000.0, 2.0},
};

// 23040000 = 1280 × 720 × 25: the picture the formats' estimate rate is given for.
constexpr double kEstimateBasePixelRate = 23040000.0;

// The kept length in seconds; 0 when it is not a usable positive number.
double keptLength(const IM_MediaItem& item)
{
    const double length = item.trimLength();
    return std::isfinite(length) && length > 0 ? length : 0.0;
}

// Bits of the output's sound over `seconds`: its bit rate, else what 16-bit samples take.
double audioBits(const tagEncodeParamEx& param, double seconds)
{
    if (param.AudioDisable != 0) {
        return 0.0;
    }
    // With no bit rate set the sound counts as uncompressed: 44100 Hz in 2 channels gives 44100 ×
    // 2 × 16 = 1411200 bits per second. Negative figures count as 0, so they cannot make the size
    // shrink.
    const double rate = param.audio.bitRate > 0
                            ? double(param.audio.bitRate)
                            : double(std::max(0, param.audio.sampleRate)) * std::max(0, param.audio.channels) * 16.0;
    return rate * seconds;
}

// Bits of the picture over `seconds` at the format's estimate rate scaled to the output picture.
double videoBits(const tagEncodeParamEx& param, double baseRate, double seconds)
{
    if (param.VideoDisable != 0) {
        return 0.0;
    }
    // The width is widened before the multiplication, so a large picture cannot overflow 32 bits.
    const double pixels = double(int64_t(param.video.width) * param.video.height);
    // The rate grows in proportion to pixels per second: 1920 × 1080 at 25 fps is 51840000, which
    // is 2.25 times the base, so the format's rate counts 2.25 times.
    return seconds * (baseRate * pixels * param.video.frameRate / kEstimateBasePixelRate);
}

// The size at the format's estimate rate: picture and sound over `seconds`.
int64_t fixedRateSize(const tagEncodeParamEx& param, double baseRate, double seconds)
{
    // Both parts are in bits, so the sum is divided by 8 once and clamped as it becomes an
    // integer.
    return clampToInt64((videoBits(param, baseRate, seconds) + audioBits(param, seconds)) / 8.0);
}

// The stream whose id is the selected one; none when no stream has it.
template <class Info> const Info* streamWithID(const StreamInfoList<Info>& streams, int32_t id)
{
    // The first match wins if an id occurs twice. The pointer leads into the list, so it must not
    // be used once the list is gone or changed.
    for (const Info& stream : streams) {
        if (stream.ID == id) {
            return &stream;
        }
    }
    return nullptr;
}

QString sizeText(int32_t width, int32_t height)
{
    return QStringLiteral("%1*%2").arg(width).arg(height);
}

// The freedesktop cache's thumbnail of `path`: the smallest cached size that covers `size`, else
// the largest there is. A thumbnail made for an older version of the file is not used.
QImage cachedThumbnail(const QString& path, QSize size)
{
    const QFileInfo file(path);
    if (!file.exists()) {
        return {};
    }
    // The cache names a thumbnail by the MD5 of the file's encoded URI. The path is made absolute
    // first, since a relative one would hash to another name and find nothing.
    const QByteArray uri = QUrl::fromLocalFile(file.absoluteFilePath()).toEncoded();
    const QString name =
        QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) + QStringLiteral(".png");
    struct Level {
        const char* folder;
        int side;
    };
    static constexpr Level kLevels[] = {{"normal", 128}, {"large", 256}, {"x-large", 512}, {"xx-large", 1024}};
    const QString base = AppPaths::cacheHome() + QStringLiteral("/thumbnails/");
    // The longer side decides: for 300 × 200 the search stops at the 512 level. If only the 128
    // and 256 levels are cached, the loop runs out and the 256 one is returned.
    const int wanted = std::max(size.width(), size.height());
    QImage best;
    for (const Level& level : kLevels) {
        QImageReader reader(base + QLatin1String(level.folder) + QLatin1Char('/') + name);
        if (!reader.canRead()) {
            continue;
        }
        const QString mtime = reader.text(QStringLiteral("Thumb::MTime"));
        // Times are compared in whole seconds, the unit the cache stores. A thumbnail without this
        // text is accepted as it is.
        if (!mtime.isEmpty() && mtime.toLongLong() != file.lastModified().toSecsSinceEpoch()) {
            continue;
        }
        const QImage image = reader.read();
        if (image.isNull()) {
            continue;
        }
        // Replaced by each larger usable level until one covers the wanted side; an unreadable
        // level is skipped and keeps the previous find.
        best = image;
        if (level.side >= wanted) {
            break;
        }
    }
    return best;
}

} // namespace

// ---- VR

int32_t getVRMode(const IM_MediaItem& item)
{
    const tagMediaInfo& info = *item.mediaInfo();
    // Any non-zero degrees count as a turn, which selects the odd mode of each layout: stereo 1
    // with 360 gives 2 + 1 = 3.
    const int32_t turn = info.vrDegrees == 0 ? 0 : 1;
    switch (info.vrStereo) {
    case 0:
        return turn;
    case 1:
        return 2 + turn;
    case 2:
        return 4 + turn;
    default:
        return 0;
    }
}

void setVRMode(IM_MediaItem& item, int32_t mode)
{
    // An unknown mode falls back to row 0, so the item ends up with the flat pair instead of
    // keeping its old one.
    const VRModeEntry& entry = kVRModes[isVRMode(mode) ? mode : 0];
    // The player side takes the layout and the projection (0 flat, 1 180°, 2 360°); it writes its own
    // view of the pair, so the pair is written after it.
    item.setVrModeForPlayer(entry.stereo);
    // Mode 3 gives 2. Mode 2 gives 1, because a stereo layout without 360 degrees is taken as
    // 180°. Mode 0 gives 0.
    item.setVrProjectForPlayer(entry.degrees == 360 ? 2 : (entry.stereo != 0 ? 1 : 0));
    tagMediaInfo& info = *item.mediaInfo();
    info.vrDegrees = entry.degrees;
    info.vrStereo = entry.stereo;
    setVRModeForConvert(item, entry.degrees, entry.stereo);
}

void setVRModeForConvert(IM_MediaItem& item, int32_t degrees, int32_t stereo)
{
    const QString name = formatName(item);
    IM_Logger::share().logInfo("setVRModeForConvert format name:%s", qUtf8Printable(name));
    tagH264Settings& h264 = item.encodeParam()->video.h264;
    // The pair follows the format the item has at this moment. Another format writes zeros, which
    // clears a pair left from an earlier choice.
    const bool vive = name == kHTCViveFormatTitle;
    h264.vrDegrees = vive ? degrees : 0;
    h264.vrStereo = vive ? stereo : 0;
}

int32_t playerModeForVRMode(int32_t mode)
{
    return isVRMode(mode) ? kVRModes[mode].playerMode : 0;
}

QString vrTitleSuffix(int32_t mode)
{
    return isVRMode(mode) ? QString::fromLatin1(kVRModes[mode].suffix) : QString();
}

bool shouldHandleVRSuffix(const IM_MediaItem& item)
{
    const auto format = formatItem(item);
    return format && format->shouldAddVRSuffix();
}

QString dstVRTitle(const IM_MediaItem& item)
{
    const int32_t mode = getVRMode(item);
    if (shouldHandleVRSuffix(item) && mode >= 1 && mode <= 5) {
        return item.dstTitle() + vrTitleSuffix(mode);
    }
    return item.dstTitle();
}

// ---- output format

std::shared_ptr<FormatItem> formatItem(const IM_MediaItem& item)
{
    // The manager itself can be null, so callers have to check the result before use.
    EncFormatMgr* manager = EncFormatMgr::sharedManager();
    return manager ? manager->formatItemForID(item.formatId()) : nullptr;
}

QString formatName(const IM_MediaItem& item)
{
    const auto format = formatItem(item);
    return format ? format->title() : QString();
}

QString formatExt(const IM_MediaItem& item)
{
    const auto format = formatItem(item);
    return format ? format->formatExt().toUpper().remove(QLatin1Char('.')) : QString();
}

QString currentFormatName(const IM_MediaItem& item)
{
    const auto format = formatItem(item);
    if (!format) {
        return {};
    }
    const int category = format->categoryid();
    if (category != 1 && category != 17 && category != 2) {
        return {};
    }
    return FormatItem::normalizedFormatName(format->formalTitle().isEmpty() ? format->title() : format->formalTitle());
}

// ---- output path

QString outputFolderForSource(const QString& sourcePath)
{
    if (!sourcePath.isEmpty() && UserDefaults::standard().boolForKey(kConvertSameAsSourceKey)) {
        const qsizetype slash = sourcePath.lastIndexOf(QLatin1Char('/'));
        // A slash at index 0 is a file in the root folder and -1 means no folder at all; both go
        // on to the folder setting below.
        if (slash > 0) {
            const QString extension = QFileInfo(sourcePath).suffix().toLower();
            // The first occurrence of the marker counts. If /media/disc/a.vob follows it, the
            // answer is /media/disc. When no usable folder follows, the repaired copy's own folder
            // is returned further down.
            const qsizetype marker = sourcePath.indexOf(kDefaultVOBRepairPath);
            if (marker >= 0 && (extension == QLatin1String("vob") || extension == QLatin1String("vro"))) {
                // A repaired copy: the folder the original came from, mirrored below the marker.
                const QString original = sourcePath.mid(marker + kDefaultVOBRepairPath.size());
                const qsizetype cut = original.lastIndexOf(QLatin1Char('/'));
                if (cut > 0) {
                    return original.left(cut);
                }
            }
            return sourcePath.left(slash);
        }
    }
    const QString folder = CommonFunUI::dirForPreferencesKey(kConvertedPathKey);
    return folder.isEmpty() ? defaultConvertedFolder() : folder;
}

QString defaultConvertedFolder()
{
    QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    if (videos.isEmpty()) {
        videos = QDir::homePath() + QStringLiteral("/Videos");
    }
    // All four parts are replaced in one pass, so a percent sign followed by a digit in the videos
    // path is not taken for a placeholder.
    return QStringLiteral("%1/%2 %3/%4").arg(videos, kBrandName, kProductFamilyName, kConvertedFolderName);
}

QString outputFilePath(const IM_MediaItem& item, bool)
{
    return outputFolderForSource(item.mediaPath()) + QLatin1Char('/') + item.dstName();
}

// ---- sizes

uint64_t getFileSize(const QString& path)
{
    if (path.isEmpty()) {
        return 0;
    }
    const QFileInfo info(path);
    return info.exists() ? uint64_t(info.size()) : 0;
}

int64_t getMediaSize(const IM_MediaItem& item)
{
    const QString extension = QFileInfo(item.mediaPath()).suffix().toUpper();
    // This test comes before the plain file test, so an ISO image opened as a file is measured by
    // its stream and not by the size of the whole image.
    if (extension.contains(QLatin1String("ISO")) || item.mediaType() == kMediaTypeDVDTitle ||
        item.mediaType() == kMediaTypeDVDChapter) {
        const auto program = item.programInfo();
        const VideoStreamInfo* video = program ? program->videoStreamInfos.itemAtIndex(0) : nullptr;
        if (!video) {
            return 0;
        }
        // The factor 0.125 turns bits into bytes, and 0.7 takes the stated rate as higher than the
        // average. An hour at 8000000 bits per second gives 3600 × 8000000 × 0.125 × 0.7 =
        // 2520000000 bytes.
        return clampToInt64(item.length() * double(video->bitRate) * 0.125 * 0.7);
    }
    if (item.mediaType() == kMediaTypeFile) {
        // Limited before the conversion, so an unsigned size beyond the signed range cannot turn
        // negative.
        return int64_t(std::min<uint64_t>(getFileSize(item.mediaPath()), uint64_t(INT64_MAX)));
    }
    return 0;
}

int64_t estimatedSize(const IM_MediaItem& item)
{
    const double seconds = keptLength(item);
    if (seconds <= 0) {
        return 0;
    }
    const auto format = formatItem(item);
    const double baseRate = format ? format->baseEstimateBitrate() : 0.0;
    const tagEncodeParamEx& param = *item.encodeParam();
    int64_t size = baseRate > 0 ? fixedRateSize(param, baseRate, seconds)
                                : IM_MediaItem::estimateMacOSDiskSpaceWithMediaInfo(item.mediaInfo(), seconds);
    if (format) {
        // Runs last and replaces whichever estimate came before, so a matching title beats the
        // format's own estimate rate. Ten seconds of WAV give 10 × 80000 × 2 = 1600000 bytes.
        for (const AudioOutputRate& rate : kAudioOutputRates) {
            if (format->title() == QLatin1String(rate.title)) {
                size = clampToInt64(seconds * rate.perSecond * rate.factor);
            }
        }
    }
    return size;
}

int64_t estimatedFileSizeWithBitRate(const IM_MediaItem& item, int32_t bitRate)
{
    const double seconds = keptLength(item);
    if (seconds <= 0) {
        return 0;
    }
    const auto format = formatItem(item);
    const double baseRate = format ? format->baseEstimateBitrate() : 0.0;
    const tagEncodeParamEx& param = *item.encodeParam();
    if (baseRate > 0) {
        return fixedRateSize(param, baseRate, seconds);
    }
    // A record without an audio rate is counted at 96000 bits per second, so the sound is not left
    // out of the estimate.
    int64_t audio = param.audio.bitRate != 0 ? param.audio.bitRate : 96000;
    int64_t video = bitRate;
    if (param.video.bKeepSourceRate != 0) {
        // With the source rate kept, the caller's bitRate is ignored and the estimate leans
        // towards the source: 1000000 in the record and 2000000 in the source give 400000 +
        // 1200000 = 1600000.
        video = 4 * int64_t(param.video.bitRate) / 10 + 6 * int64_t(param.video.sourceBitRate) / 10;
    }
    if (param.audio.bKeepSourceRate != 0) {
        audio = 4 * audio / 10 + 6 * int64_t(param.audio.sourceBitRate) / 10;
    }
    // The parts that do not go out are zeroed after the blending above; done earlier, the source's
    // share would be added back.
    if (item.mediaInfo()->videoStreamCount < 1 || param.VideoDisable != 0) {
        video = 0;
    }
    if (param.AudioDisable != 0) {
        audio = 0;
    }
    return clampToInt64(seconds * double((video + audio) / 8));
}

int32_t estimatedBitRateWithFileSize(const IM_MediaItem& item, int64_t size)
{
    const double seconds = keptLength(item);
    if (seconds <= 0) {
        return 0;
    }
    // The clamped total is held in 64 bits, so taking the audio rate off cannot overflow. For
    // 10000000 bytes over 80 seconds the total is 1000000 bits per second; with audio at 128000
    // the answer is 872.
    const int64_t total = clampToInt32(double(size) / seconds * 8.0);
    return int32_t((total - item.encodeParam()->audio.bitRate) / 1000);
}

int64_t maximumCompressionSize(const IM_MediaItem& item)
{
    const int64_t source = getMediaSize(item);
    const double length = item.length();
    const double kept = item.trimLength();
    // Applies only to a trimmed item, and the test on length also keeps the division from a zero.
    // Keeping 50 of 100 seconds of a 1000000000 byte source gives 500001000.
    if (length > 0 && length > kept) {
        return clampToInt64(kept / length * double(source) + 1000.0);
    }
    return source;
}

int64_t minimumCompressionSize(const IM_MediaItem& item)
{
    const int64_t source = getMediaSize(item);
    const double length = item.length();
    const double kept = item.trimLength();
    int64_t minimum = clampToInt64(double(source) * 0.3);
    if (length > 0 && length > kept) {
        minimum = clampToInt64(kept / length * double(minimum) + 1000.0);
    }
    int32_t probeRate = 500000;
    // The division by 1000 in the called method drops fractions, so a shortage of less than 1000
    // bits per second comes out as 0 and does not enter this branch.
    if (estimatedBitRateWithFileSize(item, minimum) < 0) {
        // Even the sound needs more than 30 %: let the estimate at a rate just above it decide.
        minimum = clampToInt64(double(source) * 10.0);
        // Added as a double and clamped, so a very large audio rate cannot overflow.
        probeRate = clampToInt32(double(item.encodeParam()->audio.bitRate) + 100.0);
    }
    // Take an untrimmed 10000000 byte source of 1000 seconds with audio at 128000. Its 30 % is
    // 24000 bits per second, so the bound becomes 100000000 and the probe rate 128100. Without a
    // format estimate rate or kept source rates the estimate is 256100 / 8 = 32012 bytes per
    // second, and 32012000 is returned.
    const int64_t estimate = estimatedFileSizeWithBitRate(item, probeRate);
    IM_Logger::share().logInfo("miniSize  %lld ,miniBitrateSize %lld ", static_cast<long long>(minimum),
                               static_cast<long long>(estimate));
    return std::min(estimate, minimum);
}

namespace {

// What an encoder writes at its coarsest quantiser cannot be undercut by any bit rate: per frame a
// fixed cost plus a cost per pixel. Measured for the MPEG-4 part 2 and WMV8 encoders on heavy
// noise (the worst picture) from 160x120 to 640x480; other encoders reach any rate.
struct EncoderFloor {
    // Matched against the codec name in the format catalogue, which is found through the record's
    // video fourCC.
    const char* codec;
    double bytesPerFrame;
    double bytesPerPixel;
};
constexpr EncoderFloor kEncoderFloors[] = {{"mpeg4", 420.0, 0.0100}, {"wmv2", 420.0, 0.0100}};

// The smallest file the item's video encoder writes at `height` (0: the output's own size),
// with the sound at its rate; 0 for an encoder without a floor.
int64_t encoderFloorSize(const IM_MediaItem& item, int32_t height)
{
    const tagEncodeParamEx& param = *item.encodeParam();
    EncFormatMgr* formats = EncFormatMgr::sharedManager();
    const auto catalogue = formats ? formats->catalogue() : nullptr;
    const FormatCodecInfo* codec = catalogue ? catalogue->codec(param.video.fourCC) : nullptr;
    const double seconds = keptLength(item);
    // Zero means no floor: the caller takes the larger of this and its own minimum, so that
    // minimum then stands.
    if (!codec || param.VideoDisable != 0 || seconds <= 0) {
        return 0;
    }
    const EncoderFloor* floor = nullptr;
    for (const EncoderFloor& each : kEncoderFloors) {
        if (codec->codec == QLatin1String(each.codec)) {
            floor = &each;
        }
    }
    if (!floor) {
        return 0;
    }
    const tagMediaInfo* info = item.mediaInfo();
    double width = info->srcWidth;
    double outHeight = info->srcHeight;
    if (height > 0 && info->srcHeight > 0) {
        // The width follows the source's aspect ratio and stays fractional: 1920 × 1080 at height
        // 480 gives 853.33. The check on the source height keeps this from dividing by zero.
        width = double(info->srcWidth) * height / info->srcHeight;
        outHeight = height;
    } else if (!IsAutomaticOfEncParam(&param, kEncAutoSize) && param.video.width > 0 && param.video.height > 0) {
        // The record's size counts only when it is not automatic; an automatic size is taken as
        // the source's picture, set above.
        width = param.video.width;
        outHeight = param.video.height;
    }
    // An unknown source rate counts as 25 fps; a rate set by hand in the record replaces either.
    double fps = info->srcFrameRate > 0 ? info->srcFrameRate : 25.0;
    if (!IsAutomaticOfEncParam(&param, kEncAutoFrameRate) && param.video.frameRate > 0) {
        fps = param.video.frameRate;
    }
    const double frames = std::ceil(seconds * fps);
    // A 640 × 480 frame costs 420 + 0.01 × 307200 = 3492 bytes, so ten seconds at 25 fps, 250
    // frames, need 873000 bytes before the sound.
    const double videoBytes = frames * (floor->bytesPerFrame + floor->bytesPerPixel * width * outHeight);
    return clampToInt64(videoBytes + audioBits(param, seconds) / 8.0);
}

} // namespace

int64_t minimumCompressionSizeWithVideoHeight(const IM_MediaItem& item, int32_t height)
{
    const int64_t minimum = minimumCompressionSize(item);
    // The floor can raise the result only as far as the largest size: with a minimum of 30000000,
    // a floor of 50000000 and a maximum of 40000000 the answer is 40000000.
    const int64_t floor = encoderFloorSize(item, height);
    if (floor > minimum) {
        IM_Logger::share().logInfo("the video encoder writes no less than %lld bytes; the smallest size is raised",
                                   static_cast<long long>(floor));
    }
    // Never above the largest size, so the range stays a range.
    return std::min(std::max(minimum, floor), std::max(minimum, maximumCompressionSize(item)));
}

bool supportVideoCompress(const IM_MediaItem& item)
{
    const auto format = formatItem(item);
    // A format without a formalTitle is refused here, since the exclusion list below is matched by
    // formalTitle and could not catch it.
    if (!format || format->formalTitle().isEmpty() || !item.hasVideo() || !format->isVideoFormat()) {
        return false;
    }
    static const QStringList kNotCompressible = {QStringLiteral("3GP"), QStringLiteral("3G2"), QStringLiteral("DV"),
                                                 QStringLiteral("MXF")};
    return !kNotCompressible.contains(format->formalTitle());
}

// ---- source streams and resolutions

QVariantMap sourceMediaStreamInfo(const IM_MediaItem& item)
{
    QVariantMap info;
    const auto program = item.programInfo();
    if (!program) {
        return info;
    }
    // Video and audio are looked up separately, so one may be present without the other. When no
    // stream has the selected id its keys are left out, and readers of the map see an empty text
    // or a rate of 0.
    if (const VideoStreamInfo* video = streamWithID(program->videoStreamInfos, item.iDOfSelectedVideoStream())) {
        info.insert(kVideoStreamBitrateKey, double(video->bitRate));
        if (const QString text = FourCCToString(video->fourCC); !text.isEmpty()) {
            info.insert(kVideoEncoderDescriptionKey, text);
        }
    }
    if (const AudioStreamInfo* audio = streamWithID(program->audioStreamInfos, item.iDOfSelectedAudioStream())) {
        info.insert(kAudioStreamBitrateKey, double(audio->bitRate));
        if (const QString text = FourCCToString(audio->fourCC); !text.isEmpty()) {
            info.insert(kAudioEncoderDescriptionKey, text);
        }
    }
    return info;
}

QString srcResolution(const IM_MediaItem& item)
{
    return sizeText(item.mediaInfo()->srcWidth, item.mediaInfo()->srcHeight);
}

QSizeF srcResolutionSize(const IM_MediaItem& item)
{
    return QSizeF(item.mediaInfo()->srcWidth, item.mediaInfo()->srcHeight);
}

QString dstResolution(const IM_MediaItem& item)
{
    const QSizeF size = dstResolutionSize(item);
    return sizeText(int32_t(size.width()), int32_t(size.height()));
}

QSizeF dstResolutionSize(const IM_MediaItem& item)
{
    const tagMediaInfo* info = item.mediaInfo();
    const tagVideoEncParam& video = info->encodeParam.video;
    // Both sides must be set; with only one of them the pair falls back as a whole, so sizes from
    // two sources are never mixed.
    if (video.width > 0 && video.height > 0) {
        return QSizeF(video.width, video.height);
    }
    return QSizeF(info->dstWidth, info->dstHeight);
}

void specialAdjustVRResolution(IM_MediaItem& item)
{
    const tagMediaInfo& info = *item.mediaInfo();
    // Both source sides divide below, so each has to be above zero.
    if (info.srcWidth <= 0 || info.srcHeight <= 0) {
        return;
    }
    tagVideoEncParam& video = item.encodeParam()->video;
    // A square output counts as wide. With a 3840 × 1920 source, an output of 3000 × 2000 keeps
    // its width and gets the height 3000 / 2 = 1500; fractions are cut off.
    if (video.width >= video.height) {
        video.height = int32_t(float(video.width) / (float(info.srcWidth) / float(info.srcHeight)));
    } else {
        video.width = int32_t(float(video.height) / (float(info.srcHeight) / float(info.srcWidth)));
    }
}

// ---- automatic flags

uint32_t encAutoFlag(const IM_MediaItem& item)
{
    return item.encodeParam()->EncAutoFlag;
}

void setEncParam(IM_MediaItem& item, uint32_t mask, bool automatic)
{
    SetAutomaticOfEncParam(item.encodeParam(), mask, automatic);
}

// ---- other

QDateTime fileCreateDate(const IM_MediaItem& item)
{
    return item.fileCreateDate();
}

QImage image(IM_MediaItem& item)
{
    // The file is read only while the snapshot is null. A failed read leaves the item unchanged,
    // so the next call tries again.
    if (item.snapImage().isNull() && item.isGroup() && !item.thumbnailPath().isEmpty()) {
        QImageReader reader(item.thumbnailPath());
        const QImage loaded = reader.read();
        if (loaded.isNull()) {
            IM_Logger::share().logInfo("image exception:%s", qUtf8Printable(reader.errorString()));
        } else {
            item.setImage(loaded);
        }
    }
    return item.snapImage();
}

QImage getImageWithMediaItemAndSize(IM_MediaItem& item, QSize size)
{
    if (item.hasVideo() && item.encodeParam()->VideoDisable == 0) {
        return image(item);
    }
    QImage thumbnail = cachedThumbnail(item.mediaPath(), size);
    // An icon needs a real size to be drawn at, so with an empty size this step is passed over and
    // the snapshot is used.
    if (thumbnail.isNull() && QFileInfo::exists(item.mediaPath()) && !size.isEmpty()) {
        const QFileIconProvider provider;
        thumbnail = provider.icon(QFileInfo(item.mediaPath())).pixmap(size).toImage();
    }
    if (thumbnail.isNull()) {
        return image(item);
    }
    // The aspect ratio is kept, so one side may end up shorter than asked: 256 × 128 fitted into
    // 100 × 100 gives 100 × 50. An empty size returns the cached picture unscaled.
    return size.isEmpty() ? thumbnail : thumbnail.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace MediaItemExtended
