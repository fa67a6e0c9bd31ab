#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

// Image types the system can read, and the one way pictures are read for the image tools.
class ImageIOHelper {
public:
    ImageIOHelper() = delete;
    // The lower-case file-name extensions of every readable image type, each once: Qt's image
    // readers, then the picture types only libavcodec reads here (PSD, JPEG 2000, ...).
    static QStringList readableExts();
    // The picture of the file at `path`, upright (EXIF and TIFF orientation applied); Qt's readers
    // first, libavcodec for what they cannot read. Null when neither can read it. Any thread.
    static QImage readImage(const QString& path);
};
