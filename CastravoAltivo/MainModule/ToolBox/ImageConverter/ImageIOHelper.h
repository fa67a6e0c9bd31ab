#pragma once

#include <QStringList>

// Image types the system can read.
class ImageIOHelper {
public:
    ImageIOHelper() = delete;
    // The lower-case file-name extensions of every readable image type, each once.
    static QStringList readableExts();
};
