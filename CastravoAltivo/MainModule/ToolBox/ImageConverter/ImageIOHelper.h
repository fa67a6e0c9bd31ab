#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

// One picture type, keyed by its type identifier ("public.jpeg").
struct ImageIOType {
    QString identifier;
    QStringList exts; // lower case, no dot; the first is the preferred one
    QString displayName;
};

// Image types the system can read and write, and the one way pictures are read and written for the
// image tools. Every function may run on any thread.
class ImageIOHelper {
public:
    ImageIOHelper() = delete;
    // Every type known here, in the order the output list offers them.
    static const QList<ImageIOType>& typeTable();
    // The identifiers of the types that can be read at run time (Qt's readers, then libavcodec).
    static QStringList readableTypes();
    // The identifiers of the types that can be written: Qt's writers, GIF, PDF and JPEG 2000.
    static QStringList writableTypes();
    // Types never offered as output, though still read as sources.
    static QStringList unsupportedTypes();
    // The lower-case file-name extensions of every readable image type, each once: Qt's image
    // readers, then the picture types only libavcodec reads here (PSD, JPEG 2000, ...).
    static QStringList readableExts();
    // The display name of a type; the identifier itself for an unknown one.
    static QString ImageIOLocalizedString(const QString& identifier);
    // The preferred extension (no dot) of a type; empty for an unknown one.
    static QString preferredExtension(const QString& identifier);
    // The type whose extensions hold `ext` (any case); empty when none does.
    static QString typeForExtension(const QString& ext);
    // The picture of the file at `path`, upright (EXIF and TIFF orientation applied); Qt's readers
    // first, libavcodec for what they cannot read. Null when neither can read it. Any thread.
    static QImage readImage(const QString& path);
    // Writes `image` as one file of `identifier` at `path`, replacing a file there only once the
    // new one is whole. `quality` (0..1) applies to the lossy types. False with a sentence in
    // `error` when the type cannot be written, the encoder fails or the disk refuses the file.
    static bool writeImageFile(const QImage& image, const QString& path, const QString& identifier, double quality,
                               QString* error);
};
