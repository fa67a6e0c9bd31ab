#pragma once

#include <QString>

#include <cstdint>

// Small file helpers of the device layer. Class methods only; any thread.
class Utils {
public:
    Utils() = delete;

    // True when something exists at `path` (a file or a folder).
    static bool fileExsit(const QString& path);
    // The size in bytes of the file at `path`; 0 when it cannot be read.
    static int64_t fileSize(const QString& path);
    // Makes the folder and its parents; true when it exists afterwards.
    static bool createDirectory(const QString& path);
    // The last component of `path` without its extension ("clip" for "/a/clip.mp4").
    static QString getFileName(const QString& path);
    // The application's own cache folder (made 0700 when missing), never the shared temporary
    // folder: files kept there are private to the user. Empty when it cannot be made.
    static QString localTempPath();
};
