#pragma once

#include <QSize>
#include <QString>

#include <cstdint>
#include <memory>

class ThumbnailTarget;

// Thumbnails of media files and disc titles as JPEG files in the cache folder
// ("<cache>/thumbnails"). Requests are answered asynchronously on the GUI thread; pictures are
// decoded on worker threads, at most four at once, and equal requests in flight share one decode.
// Call the methods on the GUI thread.
class ThumbnailCenter {
public:
    static ThumbnailCenter& defaultThumbnailCenter();

    static constexpr QSize kDefaultSize{240, 135};

    // A default thumbnail (10 % into the source, at most 10 s); answered with time 0, program -1.
    void thumbnailWithMediaPath(const QString& path, ThumbnailTarget* target, QSize picSize = kDefaultSize);
    // At `time` seconds; `level` is a quality hint (0 normal).
    void thumbnailWithMediaPathTargetLevel(const QString& path, ThumbnailTarget* target, int32_t level, int64_t time);
    // A title of a disc at `time` seconds (negative: default); `videoStreamID` is the title's video.
    void thumbnailWithDVDPath(const QString& path, ThumbnailTarget* target, int64_t time, int64_t programID,
                              int64_t videoStreamID);
    // Decodes now (blocking) and answers a new file the caller may move or delete; time and
    // program -1 for the default picture of a file. Empty when no picture can be made.
    QString pickThumbnailWithMediaPath(const QString& path, int64_t time, int64_t programID);

    // No answer goes to `target` any more.
    void removeTarget(ThumbnailTarget* target);

    // Decodes started since the process began (diagnostics).
    int64_t decodesStarted() const;

    // The folder the thumbnails are written to.
    static QString thumbnailFolder();

    ~ThumbnailCenter();
    ThumbnailCenter(const ThumbnailCenter&) = delete;
    ThumbnailCenter& operator=(const ThumbnailCenter&) = delete;

private:
    ThumbnailCenter();
    void request(const QString& path, ThumbnailTarget* target, double seconds, int64_t answerTime, int64_t program,
                 QSize size);

    struct Impl;
    std::shared_ptr<Impl> d;
};
