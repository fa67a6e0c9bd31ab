/*
 * Turns one catalogue format into default parameters, the value lists a user may choose from, and
 * FFmpeg output arguments. buildLists narrows the format's lists by what the chosen encoder and
 * the container accept, and snapIntoCaps moves parameter values onto those lists.
 * getSettingsListsWithEncoderParam ties the two together: it replaces foreign encoders, snaps
 * after certain changes and then builds the lists it returns. ffmpegOutputArguments takes the
 * parameters as they stand, so they should have been through that step first. Parameters hold bits
 * per second, while the format data and the lists hold kbps.
 */
#include "Velmora/FormatItem.h"

#include "Velmora/FormatCatalogue.h"
#include "Velmora/FormatCategory.h"

#include "Basterra/BasterraHelpers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// "1920*1080" gives 1920 by 1080. Text without exactly one '*', such as "Smart Fit", gives an
// invalid QSize, which callers test with isValid().
QSize parseSize(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('*'));
    if (parts.size() != 2) {
        return {};
    }
    return QSize(parts.at(0).toInt(), parts.at(1).toInt());
}

// %g drops trailing zeros, so 25.0 becomes "25" and 29.97 stays "29.97", the form in which list
// entries are compared.
QString fpsText(double fps)
{
    return QString::asprintf("%g", fps);
}

bool isNumber(const QString& text)
{
    bool ok = false;
    text.toDouble(&ok);
    return ok;
}

// Keeps "Smart Fit" when `keepSmartFit` and the entries `keep` accepts.
template <typename Keep> QStringList filtered(const QStringList& list, bool keepSmartFit, Keep keep)
{
    QStringList out;
    for (const QString& entry : list) {
        // "Smart Fit" never reaches `keep`, so the predicates can convert an entry to a number or
        // size without testing for it. The order of the list is kept.
        if (entry == kFormatSmartFit ? keepSmartFit : keep(entry)) {
            out.append(entry);
        }
    }
    return out;
}

// Keeps the order of `list`. "Smart Fit" survives only when both lists have it, so a container
// without it takes the automatic choice away.
QStringList intersected(const QStringList& list, const QStringList& allowed)
{
    return filtered(list, allowed.contains(kFormatSmartFit),
                    [&](const QString& entry) { return allowed.contains(entry); });
}

// The numeric entry nearest to `value`; `value` itself when the list has no number.
double nearestNumber(const QStringList& list, double value, bool* found)
{
    double best = value;
    double bestDistance = std::numeric_limits<double>::max();
    *found = false;
    for (const QString& entry : list) {
        if (!isNumber(entry)) {
            continue;
        }
        const double number = entry.toDouble();
        // The strict comparison lets the earlier entry win a tie: 27 against 24 and 30 gives 24.
        if (std::abs(number - value) < bestDistance) {
            bestDistance = std::abs(number - value);
            best = number;
            *found = true;
        }
    }
    return best;
}

QString rateText(double fps)
{
    // The engine writes the NTSC family as exact fractions.
    if (std::abs(fps - 23.976) < 0.01) {
        return QStringLiteral("24000/1001");
    }
    if (std::abs(fps - 29.97) < 0.01) {
        return QStringLiteral("30000/1001");
    }
    if (std::abs(fps - 59.94) < 0.01) {
        return QStringLiteral("60000/1001");
    }
    return fpsText(fps);
}

// Maps the H.264 profile numbers to the names FFmpeg takes. Any other number gives an empty
// string, and the caller then leaves -profile:v out.
QString profileName(int profile)
{
    switch (profile) {
    case 66:
        return QStringLiteral("baseline");
    case 77:
        return QStringLiteral("main");
    case 100:
        return QStringLiteral("high");
    default:
        return {};
    }
}

} // namespace

// Both pointers are kept without ownership and must outlive the item. The catalogue is used
// without a null test, whereas a null category is allowed.
FormatItem::FormatItem(FormatItemData data, const FormatCatalogue* catalogue, FormatCategory* category)
    : d(std::move(data)), m_catalogue(catalogue), m_category(category)
{
}

// "MP4, H.264 Video" becomes "mp4-h.264video": the spaces go first, so a comma followed by a space
// leaves a single dash.
QString FormatItem::normalizedFormatName(const QString& title)
{
    QString name = title;
    name.remove(QLatin1Char(' '));
    name.replace(QLatin1Char(','), QLatin1Char('-'));
    return name.toLower();
}

// Looks exactly one level above the item's category. An item placed directly in a top-level
// category has no such parent and gives false, whatever the cID of that category.
bool FormatItem::isVideoFormat() const
{
    const FormatCategory* top = m_category ? m_category->category() : nullptr;
    return top && top->cID() == 7;
}

QString FormatItem::defaultVideoEncoders() const
{
    if (!d.hasVideo) {
        return {};
    }
    const FormatCodecInfo* info = m_catalogue->codec(d.videoFourCC);
    // An encoder unknown to the catalogue is shown as its FourCC, trimmed because short codes are
    // padded with spaces.
    return info ? info->name : FourCCToString(d.videoFourCC).trimmed();
}

QString FormatItem::defaultAudioEncoders() const
{
    const FormatCodecInfo* info = m_catalogue->codec(d.audioFourCC);
    return info ? info->name : FourCCToString(d.audioFourCC).trimmed();
}

QVariantMap FormatItem::dic() const
{
    QVariantMap dic;
    dic.insert(QStringLiteral("DisableVideo"), !d.hasVideo);
    dic.insert(QStringLiteral("defaultAudioBitrate"), audioBitrate());
    // These two keys exist only when the flag is set, so their presence carries the meaning;
    // "open4K" and "DisableVideo" are always inserted.
    if (d.sameAsSource) {
        dic.insert(QStringLiteral("sameAsSource"), 1);
    }
    if (d.lossless) {
        dic.insert(QStringLiteral("lossless"), 1);
    }
    dic.insert(QStringLiteral("open4K"), d.open4K);
    // Holds the untrimmed FourCC text, unlike the method of the same name, which returns a display
    // name.
    dic.insert(QStringLiteral("defaultVideoEncoders"), d.hasVideo ? FourCCToString(d.videoFourCC) : QString());
    return dic;
}

// Overwrites only the fields assigned here and leaves the rest of `param` as it was; a null
// `param` is ignored.
void FormatItem::getDefaultSettings(tagEncodeParamEx* param) const
{
    if (!param) {
        return;
    }
    param->video.fourCC = d.hasVideo ? d.videoFourCC : 0;
    param->video.width = d.width;
    param->video.height = d.height;
    param->video.frameRate = d.frameRate;
    // Converts kbps to bits per second. Rounding matters for fractional rates: 12.2 must become
    // 12200 even if the product lands just below it.
    param->video.bitRate = int(std::lround(d.videoBitrate * 1000.0));
    param->video.h264.profile = d.profile;
    param->video.h264.level = d.level;
    param->audio.fourCC = d.audioFourCC;
    param->audio.sampleRate = d.sampleRate;
    param->audio.channels = d.channel;
    param->audio.bitRate = int(std::lround(d.audioBitrate * 1000.0));
    // Without video the value is -1. The other methods treat only 0 as enabled, so this counts as
    // disabled.
    param->VideoDisable = d.hasVideo ? d.videoDisable : -1;
    param->AudioDisable = d.audioDisable;
    param->bUse2Dto3D = d.use2Dto3D;
    param->type2Dto3D = d.type2Dto3D;
    param->offset2Dto3D = d.offset2Dto3D;
    param->EncAutoFlag = d.autoFlag;
    param->video.h264.vrDegrees = 0;
    param->video.h264.vrStereo = 0;
    param->containerFourCC = d.container;
}

QStringList FormatItem::listFor(const QString& key, const QString& fallbackName) const
{
    auto it = d.lists.constFind(key);
    // A list the format defines itself wins even when it is empty; the catalogue's list is used
    // only when the key is absent.
    return it != d.lists.constEnd() ? it.value() : m_catalogue->list(fallbackName);
}

// Reads from `param` only the two encoder codes, the picture size and the automatic flags. The
// lists for a stream stay empty when the format has no such stream or the catalogue does not know
// its encoder.
FormatSettingsLists FormatItem::buildLists(const tagEncodeParamEx& param) const
{
    FormatSettingsLists lists;
    for (uint32_t code : d.videoEncoders) {
        const FormatCodecInfo* info = m_catalogue->codec(code);
        // Encoders this machine lacks are not offered. The first such test for a codec may trigger
        // the encoder search.
        if (info && info->isAvailable()) {
            lists.videoEncoders.append({code, info->name});
        }
    }
    for (uint32_t code : d.audioEncoders) {
        const FormatCodecInfo* info = m_catalogue->codec(code);
        if (info && info->isAvailable()) {
            lists.audioEncoders.append({code, info->name});
        }
    }
    const FormatContainerInfo* container = m_catalogue->container(d.container);
    // An encoder that does not belong to this format is replaced by the default for the lookup, so
    // the limits below fit an encoder the format allows.
    const FormatCodecInfo* video =
        m_catalogue->codec(d.videoEncoders.contains(param.video.fourCC) ? param.video.fourCC : d.videoFourCC);
    const FormatCodecInfo* audio =
        m_catalogue->codec(d.audioEncoders.contains(param.audio.fourCC) ? param.audio.fourCC : d.audioFourCC);
    // The limits of the container are needed for everything below, so without one only the encoder
    // lists are filled.
    if (!container) {
        return lists;
    }

    if (d.hasVideo && video) {
        // Resolution: the format's list up to its cap, then what the encoder and container take.
        if (d.fixed) {
            lists.resolution = QStringList{QStringLiteral("%1*%2").arg(d.width).arg(d.height)};
        } else {
            const QSize cap = d.resolutionCap;
            // Width and height are compared separately and not swapped for portrait: with a cap of
            // 1920*1080, the entry 1080*1920 fails because 1920 exceeds 1080.
            auto fits = [&](const QString& entry) {
                const QSize size = parseSize(entry);
                return size.isValid() && size.width() <= cap.width() && size.height() <= cap.height() &&
                       size.width() >= video->minWidth && size.height() >= video->minHeight &&
                       (!video->maxWidth || size.width() <= video->maxWidth) &&
                       (!video->maxHeight || size.height() <= video->maxHeight);
            };
            // A closed size list of the encoder replaces the format's own list instead of being
            // intersected with it, but the cap still applies to its entries.
            lists.resolution =
                filtered(video->sizes.isEmpty() ? listFor(QStringLiteral("Resolution"), QStringLiteral("RES_GEN"))
                                                : m_catalogue->list(video->sizes),
                         true, fits);
            if (!container->sizes.isEmpty()) {
                lists.resolution = intersected(lists.resolution, m_catalogue->list(container->sizes));
            }
        }
        // An explicit setting of the format wins. Otherwise free sizes are allowed only when the
        // format is not fixed and neither encoder nor container has a closed list.
        lists.customResolution =
            d.customResolution.value_or(!d.fixed && video->sizes.isEmpty() && container->sizes.isEmpty());

        if (d.fixed) {
            lists.frameRate = QStringList{fpsText(d.frameRate)};
        } else {
            // A maxFps of 0 means no limit. With 30, the entry 29.97 stays and 59.94 is dropped.
            lists.frameRate = filtered(listFor(QStringLiteral("FrameRate"), QStringLiteral("FPS_ALL")), true,
                                       [&](const QString& entry) { return !d.maxFps || entry.toDouble() <= d.maxFps; });
            if (!video->frameRates.isEmpty()) {
                lists.frameRate = intersected(lists.frameRate, m_catalogue->list(video->frameRates));
            }
            if (!container->frameRates.isEmpty()) {
                lists.frameRate = intersected(lists.frameRate, m_catalogue->list(container->frameRates));
            }
        }
        lists.customFrameRate =
            d.customFrameRate.value_or(!d.fixed && video->frameRates.isEmpty() && container->frameRates.isEmpty());

        if (d.fixed) {
            lists.videoBitrate = QStringList{QString::number(videoBitrate())};
        } else if (video->videoBitrates == kFormatSmartFit || video->videoBitrates == QLatin1String("SF")) {
            lists.videoBitrate = QStringList{kFormatSmartFit};
        } else if (!video->videoBitrates.isEmpty()) {
            lists.videoBitrate = m_catalogue->list(video->videoBitrates);
        } else {
            // The ladder of the picture's shorter side: the format's own size while the size follows
            // the source.
            QSize size(param.video.width, param.video.height);
            // The size in `param` counts only when it is chosen by hand and both sides are
            // positive.
            if ((param.EncAutoFlag & kEncAutoSize) || size.isEmpty()) {
                size = QSize(d.width, d.height);
            }
            // Taking the shorter side gives portrait and landscape the same ladder: 1280x720 and
            // 720x1280 both use 720.
            int shortSide = std::min(size.width(), size.height());
            // With a floor of 480, a 320x240 picture uses the ladder for 480 instead of 240, while
            // a short side of 720 is left alone.
            if (video->ladderFloor && shortSide <= video->ladderFloor) {
                shortSide = video->ladderFloor;
            }
            lists.videoBitrate = QStringList{kFormatSmartFit};
            for (int kbps : m_catalogue->videoBitrateLadder(shortSide)) {
                lists.videoBitrate.append(QString::number(kbps));
            }
        }
        // The format's setting comes first, then the encoder's, and only then the rule that fixed
        // formats take no typed rate.
        lists.customVideoBitrate = d.customVideoBitrate.value_or(video->customVideoBitrate.value_or(!d.fixed));
    }

    if (audio) {
        if (d.fixed) {
            lists.audioBitrate = QStringList{QString::number(audioBitrate())};
            lists.sampleRate = QStringList{QString::number(d.sampleRate)};
            lists.channel = QStringList{QString::number(d.channel)};
        } else {
            lists.audioBitrate = QStringList{kFormatSmartFit};
            for (int kbps : audio->audioBitrates) {
                lists.audioBitrate.append(QString::number(kbps));
            }
            lists.sampleRate = QStringList{kFormatSmartFit};
            // Empty when the container sets no limit for this codec. A rate must pass both the
            // container's general list and this one, so 44100 is dropped if the codec is limited
            // to 48000 here.
            const QList<int> containerRates = container->codecSampleRates.value(audio->fourCC);
            for (int rate : audio->sampleRates) {
                if ((container->sampleRates.isEmpty() || container->sampleRates.contains(rate)) &&
                    (containerRates.isEmpty() || containerRates.contains(rate))) {
                    lists.sampleRate.append(QString::number(rate));
                }
            }
            // An encoder without a stated limit counts as six channels. The container can only
            // lower that: a limit of 2 leaves the entries 1 and 2.
            int maxChannels = audio->maxChannels ? audio->maxChannels : 6;
            if (container->maxChannels) {
                maxChannels = std::min(maxChannels, container->maxChannels);
            }
            lists.channel =
                filtered(listFor(QStringLiteral("Channel"), QStringLiteral("CH_ALL")), true, [&](const QString& entry) {
                    const int count = entry.toInt();
                    return (count == 1 || count == 2 || count == 6) && count <= maxChannels;
                });
        }
        // Lossless audio has no bit rate to type, so it defaults to false there unless the format
        // or encoder says otherwise.
        lists.customAudioBitrate =
            d.customAudioBitrate.value_or(audio->customAudioBitrate.value_or(!d.fixed && !audio->isLosslessAudio()));
    }
    return lists;
}

// Expects `lists` built from this same `param` after its encoders were settled; values are moved
// onto those lists and the automatic flags are kept in step.
void FormatItem::snapIntoCaps(tagEncodeParamEx* param, const FormatSettingsLists& lists) const
{
    // Fits one number and its automatic flag together. An automatic value stays automatic if the
    // list offers "Smart Fit". A list without numbers turns the flag on when it can. Otherwise the
    // nearest number is taken and the flag cleared, so 50 against 24 and 30 becomes 30.
    auto fitNumber = [](const QStringList& list, uint32_t bit, uint32_t& flag, double value, bool* changed) {
        *changed = false;
        const bool smartFit = list.contains(kFormatSmartFit);
        if ((flag & bit) && smartFit) {
            return value;
        }
        bool found = false;
        const double nearest = nearestNumber(list, value, &found);
        if (!found) {
            if (smartFit) {
                flag |= bit;
            }
            return value;
        }
        flag &= ~bit;
        *changed = nearest != value;
        return nearest;
    };
    bool changed = false;
    if (param->VideoDisable == 0 && d.hasVideo) {
        const QString size = QStringLiteral("%1*%2").arg(param->video.width).arg(param->video.height);
        const bool sizeAuto = (param->EncAutoFlag & kEncAutoSize) && lists.resolution.contains(kFormatSmartFit);
        // A size not on the list is kept when the encoder takes free sizes, or when it is
        // automatic and may stay so.
        if (!sizeAuto && !lists.resolution.contains(size) && !lists.customResolution) {
            // A fixed-size encoder: the allowed size of the nearest area.
            const int64_t area = int64_t(param->video.width) * param->video.height;
            int64_t bestDistance = std::numeric_limits<int64_t>::max();
            for (const QString& entry : lists.resolution) {
                const QSize candidate = parseSize(entry);
                if (!candidate.isValid()) {
                    continue;
                }
                // Areas are computed in 64 bits so that large sizes cannot overflow. For 720*576
                // (414720), 704*576 is 9216 away and 640*480 is 107520 away, so 704*576 wins.
                const int64_t distance = std::llabs(int64_t(candidate.width()) * candidate.height() - area);
                if (distance < bestDistance) {
                    bestDistance = distance;
                    param->video.width = candidate.width();
                    param->video.height = candidate.height();
                }
            }
            // The size is now a concrete choice, so it must no longer follow the source.
            param->EncAutoFlag &= ~kEncAutoSize;
        }
        // A typed rate is left alone where free rates are allowed. An automatic one still goes
        // through the helper, since the new list may lack "Smart Fit".
        if (!lists.customFrameRate || (param->EncAutoFlag & kEncAutoFrameRate)) {
            param->video.frameRate =
                fitNumber(lists.frameRate, kEncAutoFrameRate, param->EncAutoFlag, param->video.frameRate, &changed);
        }
        // The integer division drops fractions of a kbps, so 1500500 matches the entry "1500" and
        // is left untouched.
        if (!lists.videoBitrate.contains(QString::number(param->video.bitRate / 1000)) &&
            (!lists.customVideoBitrate || (param->EncAutoFlag & kEncAutoVbr))) {
            param->video.bitRate = int32_t(fitNumber(lists.videoBitrate, kEncAutoVbr, param->EncAutoFlag,
                                                     param->video.bitRate / 1000.0, &changed) *
                                           1000);
        }
    }
    // Automatic values the new encoder cannot follow are turned off.
    const QPair<const QStringList*, uint32_t> automatic[] = {
        {&lists.resolution, kEncAutoSize},  {&lists.frameRate, kEncAutoFrameRate},
        {&lists.videoBitrate, kEncAutoVbr}, {&lists.sampleRate, kEncAutoSampleRate},
        {&lists.channel, kEncAutoChannels}, {&lists.audioBitrate, kEncAutoAbr}};
    for (const auto& [list, bit] : automatic) {
        // An empty list means none was built for that setting, so this loop does not judge its
        // flag.
        if (!list->isEmpty() && !list->contains(kFormatSmartFit)) {
            param->EncAutoFlag &= ~bit;
        }
    }
    // Sample rate: 48000, else 44100, else the nearest one the encoder takes.
    if (!lists.sampleRate.contains(QString::number(param->audio.sampleRate)) &&
        !((param->EncAutoFlag & kEncAutoSampleRate) && lists.sampleRate.contains(kFormatSmartFit))) {
        if (lists.sampleRate.contains(QStringLiteral("48000"))) {
            param->audio.sampleRate = 48000;
        } else if (lists.sampleRate.contains(QStringLiteral("44100"))) {
            param->audio.sampleRate = 44100;
        } else {
            // Reached when neither common rate is offered: with 8000 and 16000 on the list, 44100
            // becomes 16000.
            param->audio.sampleRate = int32_t(
                fitNumber(lists.sampleRate, kEncAutoSampleRate, param->EncAutoFlag, param->audio.sampleRate, &changed));
        }
    }
    // Also covers an empty list, which the loop above skips.
    if (!lists.sampleRate.contains(kFormatSmartFit)) {
        param->EncAutoFlag &= ~kEncAutoSampleRate;
    }
    // Channels: the most the encoder takes, never more than asked.
    if (!lists.channel.contains(QString::number(param->audio.channels))) {
        int best = 0;
        for (const QString& entry : lists.channel) {
            const int count = entry.toInt();
            // "Smart Fit" converts to 0 and is passed over. The first number is taken even if it
            // exceeds the request, so that some valid count results; later ones must be larger yet
            // within the request. With 1 and 2 on offer, a request for 6 ends at 2.
            if (count > best && (count <= param->audio.channels || best == 0)) {
                best = count;
            }
        }
        if (best) {
            param->audio.channels = best;
        }
    }
    if (!lists.channel.contains(kFormatSmartFit)) {
        param->EncAutoFlag &= ~kEncAutoChannels;
    }
    if (!lists.audioBitrate.contains(QString::number(param->audio.bitRate / 1000)) &&
        !((param->EncAutoFlag & kEncAutoAbr) && lists.audioBitrate.contains(kFormatSmartFit))) {
        bool found = false;
        // The search runs in kbps: 200000 against 128, 192 and 256 finds 192 and is stored as
        // 192000.
        const double nearest = nearestNumber(lists.audioBitrate, param->audio.bitRate / 1000.0, &found);
        if (found) {
            param->audio.bitRate = int32_t(nearest * 1000);
            param->EncAutoFlag &= ~kEncAutoAbr;
        } else if (lists.audioBitrate.contains(kFormatSmartFit)) {
            param->EncAutoFlag |= kEncAutoAbr; // lossless: the rate follows the samples
        }
    }
}

FormatSettingsLists FormatItem::getSettingsListsWithEncoderParam(tagEncodeParamEx* param) const
{
    if (!param) {
        // A null `param` gets the lists of a default-built one, and the pending change is not
        // consumed.
        return buildLists(tagEncodeParamEx{});
    }
    // Takes the pending change and leaves -1 in one step, so a recorded change causes at most one
    // snap.
    const int change = m_changeType.exchange(-1);
    // Must come before the lists are built, because the snapping and the returned lists have to
    // describe the same encoder.
    if (d.hasVideo && !d.videoEncoders.contains(param->video.fourCC)) {
        param->video.fourCC = d.videoFourCC;
    }
    if (!d.audioEncoders.contains(param->audio.fourCC)) {
        param->audio.fourCC = d.audioFourCC;
    }
    // Other changes leave the values as they are, even if they are not on the new lists.
    if (change == 0 || change == 4) {
        snapIntoCaps(param, buildLists(*param));
    }
    // Built again because snapping can change the size and the flags, and the video bit rate
    // ladder depends on both: a size moved from 1920x1080 to 1280x720 switches it from 1080 to
    // 720.
    return buildLists(*param);
}

// Returns the code of the first missing video encoder that has one, in the format's order, or 0.
// Missing encoders without a code are passed over, and audio encoders are not looked at.
int FormatItem::checkCodec() const
{
    for (uint32_t code : d.videoEncoders) {
        const FormatCodecInfo* info = m_catalogue->codec(code);
        if (info && info->checkCode && !info->isAvailable()) {
            return info->checkCode;
        }
    }
    return 0;
}

// An empty result means the output cannot be written: the container is unknown, or an enabled
// stream has no usable encoder. The automatic flags are not read, so size and rates in `param`
// must already be real numbers.
QStringList FormatItem::ffmpegOutputArguments(const tagEncodeParamEx& param) const
{
    const FormatContainerInfo* container = m_catalogue->container(d.container);
    if (!container) {
        return {};
    }
    QStringList args;
    if (param.VideoDisable == 0 && d.hasVideo) {
        const FormatCodecInfo* video = m_catalogue->codec(param.video.fourCC);
        if (!video || !video->isAvailable()) {
            return {};
        }
        args << QStringLiteral("-c:v") << video->availableEncoder();
        args << video->options << video->encoderOptions.value(video->availableEncoder());
        // A format that brings its own -pix_fmt replaces the encoder's, so the option is not given
        // twice.
        if (!video->pixelFormat.isEmpty() && !d.encoderOptions.contains(QStringLiteral("-pix_fmt"))) {
            args << QStringLiteral("-pix_fmt") << video->pixelFormat;
        }
        // Placed after the encoder's options so that the format's more specific choice comes later
        // on the command line.
        args << d.encoderOptions;
        args << QStringLiteral("-s") << QStringLiteral("%1x%2").arg(param.video.width).arg(param.video.height);
        args << QStringLiteral("-r") << rateText(param.video.frameRate);
        const bool rateFollowsProfile = video->videoBitrates == QLatin1String("SF");
        if (!rateFollowsProfile && param.video.bitRate > 0) {
            args << QStringLiteral("-b:v") << QString::number(param.video.bitRate);
            // The peak is 1.5 times the rate and the buffer twice the rate: 4000000 gives 6000000
            // and 8000000. The 64-bit product matters because three times the rate overflows 32
            // bits above about 715 Mbps.
            if (d.formalCategoryid == 1 && video->profileLevel) {
                // Players of devices need a bounded buffer.
                args << QStringLiteral("-maxrate") << QString::number(int64_t(param.video.bitRate) * 3 / 2)
                     << QStringLiteral("-bufsize") << QString::number(int64_t(param.video.bitRate) * 2);
            }
        }
        if (video->profileLevel && d.hasH264ProfileLevel) {
            const QString profile = profileName(param.video.h264.profile);
            if (!profile.isEmpty()) {
                args << QStringLiteral("-profile:v") << profile;
            }
            if (param.video.h264.level > 0) {
                // The level is stored times ten, so 41 is written as "4.1".
                args << QStringLiteral("-level:v") << QString::number(param.video.h264.level / 10.0, 'f', 1);
            }
        }
        if (!video->mp4Tag.isEmpty() &&
            (container->muxer == QLatin1String("mp4") || container->muxer == QLatin1String("mov"))) {
            args << QStringLiteral("-tag:v") << video->mp4Tag;
        }
    } else {
        args << QStringLiteral("-vn");
    }
    if (param.AudioDisable == 0) {
        const FormatCodecInfo* audio = m_catalogue->codec(param.audio.fourCC);
        if (!audio || !audio->isAvailable()) {
            return {};
        }
        // An encoder set for this container goes before the general one. The options are looked up
        // under the name chosen here, so they match the encoder in use.
        const QString encoder = audio->containerEncoders.value(d.container, audio->availableEncoder());
        args << QStringLiteral("-c:a") << encoder << audio->options << audio->encoderOptions.value(encoder);
        if (param.audio.sampleRate > 0) {
            args << QStringLiteral("-ar") << QString::number(param.audio.sampleRate);
        }
        if (param.audio.channels > 0) {
            args << QStringLiteral("-ac") << QString::number(param.audio.channels);
        }
        if (!audio->isLosslessAudio() && param.audio.bitRate > 0) {
            int bitRate = param.audio.bitRate;
            if (audio->codec == QLatin1String("amr_nb")) {
                // The nearest AMR mode.
                static const int kModes[] = {4750, 5150, 5900, 6700, 7400, 7950, 10200, 12200};
                // AMR-NB has only these eight rates. A request for 9000 is 1050 from 7950 and 1200
                // from 10200, so 7950 is used; on a tie min_element keeps the lower one.
                bitRate = *std::min_element(std::begin(kModes), std::end(kModes), [&](int a, int b) {
                    return std::abs(a - bitRate) < std::abs(b - bitRate);
                });
            }
            args << QStringLiteral("-b:a") << QString::number(bitRate);
        }
    } else {
        args << QStringLiteral("-an");
    }
    // The muxer is named explicitly, so the file name does not decide it. No output path is added
    // here; the caller has to append it after these arguments.
    args << container->options << QStringLiteral("-f") << container->muxer;
    return args;
}
