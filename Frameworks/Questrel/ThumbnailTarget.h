#pragma once

#include <QString>

#include <cstdint>

// Receiver of thumbnail answers. Called on the GUI thread. Targets are not owned: a target calls
// ThumbnailCenter::removeTarget(this) in its destructor, after which it gets no answer.
class ThumbnailTarget {
public:
    virtual ~ThumbnailTarget() = default;
    // `path` is the JPEG file, empty when no picture could be made; `time` (seconds) and
    // `programID` are those of the request (0 and -1 for a default request).
    virtual void onThumbnailEnd(const QString& path, int64_t time, int64_t programID) = 0;
    // The same answer with the media path it was asked for, for targets that wait for several
    // sources at once; forwards to onThumbnailEnd unless overridden.
    virtual void onThumbnailEndForMedia(const QString& /*mediaPath*/, const QString& path, int64_t time,
                                        int64_t programID)
    {
        onThumbnailEnd(path, time, programID);
    }
};
