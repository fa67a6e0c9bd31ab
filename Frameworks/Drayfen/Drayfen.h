#pragma once

#include <QVariantMap>

#include <cstdint>
#include <memory>

class QVMediaDownloadTaskDispatcher;

// The download engine's entry object.
class Drayfen {
public:
    // A dispatcher with the two tools of `preference` (DrayfenConstants::kPrefNimbrel and
    // kPrefFFmpeg); a missing path means the link of that name beside the executable. Other
    // preference keys are applied as preferencesDidUpdate would. Create and use it on the GUI
    // thread; one made only for checkAccount may be made, used and dropped on a worker thread.
    std::shared_ptr<QVMediaDownloadTaskDispatcher>
    createMediaDownloadTaskDispatcherWithPreference(const QVariantMap& preference);

    // Bytes a video of `lines` lines and `seconds` seconds typically takes: a fixed bit rate per
    // line count (240 to 2160, the nearest line count at or below; 240 below it) plus 128 kb/s
    // of audio.
    int64_t filesizeofResolution(int32_t lines, int64_t seconds) const;
};
