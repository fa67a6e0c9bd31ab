/*
 * Fits an encoder record in place to what the catalogue says its codecs and its container accept,
 * and reports the result for video and audio in separate bits. Each enabled part is tested first:
 * one that fails keeps its values and only loses its bit, while one that passes has its size,
 * rates, channels and bit rate moved to accepted values. The catalogue comes from the constructor
 * or, failing that, from the shared format manager, and the check holds it by shared pointer until
 * it returns.
 */
#include "Velmora/IM_CheckEncodeParam.h"

#include "Velmora/EncFormatMgr.h"
#include "Velmora/FormatCatalogue.h"

#include <QSize>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

constexpr int kMinBitRate = 16000;
constexpr int kMaxBitRate = 400000000;
constexpr int kMinSide = 16;

// Rounds up, so 853 becomes 854 and 854 stays.
int even(int value)
{
    return value + (value & 1);
}

} // namespace

IM_CheckEncodeParam::IM_CheckEncodeParam(std::shared_ptr<const FormatCatalogue> catalogue)
    : m_catalogue(std::move(catalogue))
{
}

IM_CheckEncodeParam& IM_CheckEncodeParam::defaultCheckEncodeParam()
{
    // Built on the first call with no catalogue of its own, so it looks the catalogue up through
    // the manager each time.
    static IM_CheckEncodeParam instance;
    return instance;
}

std::shared_ptr<const FormatCatalogue> IM_CheckEncodeParam::catalogue() const
{
    if (m_catalogue) {
        return m_catalogue;
    }
    EncFormatMgr* manager = EncFormatMgr::sharedManager();
    return manager ? manager->catalogue() : nullptr;
}

uint16_t IM_CheckEncodeParam::checkInputParamforUserInputParamEX(tagEncodeParamEx* param) const
{
    // With no record or no catalogue the answer is 0, both parts invalid, and nothing is written.
    if (!param) {
        return 0;
    }
    const std::shared_ptr<const FormatCatalogue> catalogue = this->catalogue();
    if (!catalogue) {
        return 0;
    }
    // A null container skips the container tests below, leaving only the codec's own limits.
    const FormatContainerInfo* container = catalogue->container(param->containerFourCC);
    bool videoValid = true;
    if (param->VideoDisable == 0) {
        tagVideoEncParam& video = param->video;
        const FormatCodecInfo* codec = catalogue->codec(video.fourCC);
        // These tests run before anything is written. Positive sides also matter later, because
        // the scaling divides by them.
        if (!codec || !codec->isVideo() || !codec->isAvailable() || video.width <= 0 || video.height <= 0 ||
            video.frameRate <= 0 || (container && !container->video.contains(video.fourCC))) {
            videoValid = false;
        } else {
            if (!codec->sizes.isEmpty()) {
                // Fixed sizes: the one of the nearest area.
                const int64_t area = int64_t(video.width) * video.height;
                // The wanted area is taken before the loop, since the loop overwrites width and
                // height as it finds closer entries.
                int64_t best = std::numeric_limits<int64_t>::max();
                for (const QString& entry : catalogue->list(codec->sizes)) {
                    const QStringList parts = entry.split(QLatin1Char('*'));
                    if (parts.size() != 2) {
                        continue;
                    }
                    const int w = parts.at(0).toInt();
                    const int h = parts.at(1).toInt();
                    // For a 700*500 record (350000), an entry 720*480 is 4400 away and 720*576 is
                    // 64720 away, so 720*480 wins. On a tie the earlier entry stays.
                    if (std::llabs(int64_t(w) * h - area) < best) {
                        best = std::llabs(int64_t(w) * h - area);
                        video.width = w;
                        video.height = h;
                    }
                }
            } else {
                // A zero limit in the codec means none is given, and 8192 stands in for it.
                const int maxWidth = codec->maxWidth ? codec->maxWidth : 8192;
                const int maxHeight = codec->maxHeight ? codec->maxHeight : 8192;
                if (video.width > maxWidth || video.height > maxHeight) {
                    // Keep the aspect ratio inside the range.
                    const double scale = std::min(double(maxWidth) / video.width, double(maxHeight) / video.height);
                    // One factor serves both sides: 3840*1600 in a 1920*1088 range scales by 0.5
                    // to 1920*800. Clearing the lowest bit rounds down, so the result cannot pass
                    // the limit again.
                    video.width = int(video.width * scale) & ~1;
                    video.height = int(video.height * scale) & ~1;
                }
                // The minimums are applied last and to each side on its own, so a very narrow
                // picture can change its aspect ratio here.
                video.width = std::max({kMinSide, codec->minWidth, even(video.width)});
                video.height = std::max({kMinSide, codec->minHeight, even(video.height)});
            }
            if (!codec->frameRates.isEmpty()) {
                // Starts as the requested rate, which survives if no entry can be read as a
                // number. With 25 and 30 listed, a request of 27 gives 25.
                double best = video.frameRate;
                double bestDistance = std::numeric_limits<double>::max();
                for (const QString& entry : catalogue->list(codec->frameRates)) {
                    bool ok = false;
                    const double rate = entry.toDouble(&ok);
                    if (ok && std::abs(rate - video.frameRate) < bestDistance) {
                        bestDistance = std::abs(rate - video.frameRate);
                        best = rate;
                    }
                }
                video.frameRate = best;
            }
            video.frameRate = std::min(video.frameRate, 240.0);
            // 0 is an unknown rate the encoder picks itself; it is no request for the slowest one.
            if (codec->videoBitrates != QLatin1String("SF") && video.bitRate != 0) {
                video.bitRate = std::clamp(video.bitRate, kMinBitRate, kMaxBitRate);
            }
            // A profile or level outside these lists falls back to 0, not to its nearest
            // neighbour: level 32 becomes 0.
            static const int kProfiles[] = {0, 66, 77, 100};
            static const int kLevels[] = {0, 30, 31, 40, 41, 42, 50, 51};
            if (std::find(std::begin(kProfiles), std::end(kProfiles), video.h264.profile) == std::end(kProfiles)) {
                video.h264.profile = 0;
            }
            if (std::find(std::begin(kLevels), std::end(kLevels), video.h264.level) == std::end(kLevels)) {
                video.h264.level = 0;
            }
        }
    }
    bool audioValid = true;
    if (param->AudioDisable == 0) {
        tagAudioEncParam& audio = param->audio;
        const FormatCodecInfo* codec = catalogue->codec(audio.fourCC);
        if (!codec || codec->isVideo() || !codec->isAvailable() ||
            (container && !container->audio.contains(audio.fourCC))) {
            audioValid = false;
        } else {
            // Collects the codec's rates that pass both container lists; an empty list sets no
            // limit. The codec's 32000, 44100 and 48000 against a container's 44100 and 48000
            // leave the last two.
            QList<int> rates;
            const QList<int> containerRates =
                container ? container->codecSampleRates.value(audio.fourCC) : QList<int>();
            for (int rate : codec->sampleRates) {
                if ((!container || container->sampleRates.isEmpty() || container->sampleRates.contains(rate)) &&
                    (containerRates.isEmpty() || containerRates.contains(rate))) {
                    rates.append(rate);
                }
            }
            // The emptiness test also protects the dereference of min_element, which would
            // otherwise be the end iterator.
            if (!rates.isEmpty() && !rates.contains(audio.sampleRate)) {
                const int wanted = audio.sampleRate > 0 ? audio.sampleRate : 48000;
                audio.sampleRate = *std::min_element(rates.begin(), rates.end(), [&](int a, int b) {
                    return std::abs(a - wanted) < std::abs(b - wanted);
                });
            }
            int maxChannels = codec->maxChannels ? codec->maxChannels : 6;
            if (container && container->maxChannels) {
                maxChannels = std::min(maxChannels, container->maxChannels);
            }
            // Only 1, 2 and 6 channels come out, rounding down: 4 becomes 2, 8 becomes 6 if the
            // maximum allows it, and 6 under a maximum of 2 becomes 2.
            int channels = audio.channels > 0 ? audio.channels : 2;
            if (channels >= 6 && maxChannels >= 6) {
                channels = 6;
            } else if (channels >= 2 && maxChannels >= 2) {
                channels = 2;
            } else {
                channels = 1;
            }
            audio.channels = channels;
            // The codec lists kbps and the record holds bps, hence the factor 1000. With a list
            // from 64 to 320, a request of 500000 becomes 320000; 0 is left alone.
            if (!codec->audioBitrates.isEmpty() && audio.bitRate != 0) {
                const auto [low, high] = std::minmax_element(codec->audioBitrates.begin(), codec->audioBitrates.end());
                audio.bitRate = std::clamp(audio.bitRate, *low * 1000, *high * 1000);
            }
        }
    }
    // Both parts valid gives 0x101, video alone 1, audio alone 0x100.
    return uint16_t((videoValid ? 1 : 0) | (audioValid ? 0x100 : 0));
}
