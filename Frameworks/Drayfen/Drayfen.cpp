/*
 * Creates the dispatcher that runs downloads and estimates a video's size from its line count and
 * duration.
 */
#include "Drayfen/Drayfen.h"

#include "Drayfen/QVMediaDownloadTaskDispatcher.h"

#include <array>
#include <utility>

namespace {

// Typical video bit rates in kilobits per second of the common line counts.
constexpr std::array<std::pair<int32_t, int64_t>, 7> kVideoKbps = {{
    {240, 400},
    {360, 750},
    {480, 1200},
    {720, 2500},
    {1080, 4500},
    {1440, 9000},
    {2160, 18000},
}};
constexpr int64_t kAudioKbps = 128;

} // namespace

std::shared_ptr<QVMediaDownloadTaskDispatcher>
Drayfen::createMediaDownloadTaskDispatcherWithPreference(const QVariantMap& preference)
{
    return std::shared_ptr<QVMediaDownloadTaskDispatcher>(new QVMediaDownloadTaskDispatcher(preference));
}

int64_t Drayfen::filesizeofResolution(int32_t lines, int64_t seconds) const
{
    if (seconds <= 0) {
        return 0;
    }
    int64_t videoKbps = kVideoKbps.front().second;
    // Relies on the table's ascending order: the last match wins, so 1000 lines take the 720 rate.
    for (const auto& [height, kbps] : kVideoKbps) {
        if (lines >= height) {
            videoKbps = kbps;
        }
    }
    // Kilobits become bytes per second, then a total: 720 lines for 60 seconds give 2628 * 1000 /
    // 8 * 60 = 19710000.
    return (videoKbps + kAudioKbps) * 1000 / 8 * seconds;
}
