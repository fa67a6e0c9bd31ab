#pragma once

#include <QImage>
#include <QMetaType>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <memory>

// Keys of the options handed to a write.
inline const QString kCGImageDestinationLossyCompressionQuality =
    QStringLiteral("kCGImageDestinationLossyCompressionQuality");
inline const QString kCGImagePropertyPixelWidth = QStringLiteral("kCGImagePropertyPixelWidth");
inline const QString kCGImagePropertyPixelHeight = QStringLiteral("kCGImagePropertyPixelHeight");

// Error codes of writeImage.
constexpr int kImageWriteNoImage = -100020;
constexpr int kImageWriteNoDestination = -100022;

// One image file: its path, whether it could be read, its upright size, type and file size, a small
// upright thumbnail, and the output title and path the naming step gives it. `load` runs on a
// loader thread and reads the header (and a scaled thumbnail) only; afterwards the item is read on
// any thread, and only the GUI thread changes the output title and path.
class IM_ImageItem {
public:
    static constexpr int kThumbnailSide = 128;

    explicit IM_ImageItem(const QString& imagePath);

    void load();
    bool isValid() const { return m_valid; }
    bool isError() const { return m_error; }
    // Why the load failed; empty when it did not.
    QString errorString() const { return m_errorString; }
    QString imagePath() const { return m_imagePath; }
    QString displayName() const;
    // The type identifier of the source ("public.jpeg"); empty before a load.
    QString UTI() const { return m_uti; }
    // The EXIF orientation code of the stored pixels, 1 when there is none.
    int orientation() const { return m_orientation; }
    // The upright pixel size.
    int32_t width() const;
    int32_t height() const;
    QSizeF imageSize() const { return QSizeF(width(), height()); }
    int64_t fileSize() const;
    QRectF orignalRect() const { return QRectF(0, 0, width(), height()); }
    QImage thumbnail() const { return m_thumbnail; }
    // The whole picture, upright; null when the item is not valid or cannot be decoded.
    QImage createNSImage() const;

    // Writes `image` as one file of type `type` at `path`, with the lossy quality of `options`.
    // An invalid item answers false and leaves the error slots alone; no image gives
    // kImageWriteNoImage, a type or folder that cannot take the file kImageWriteNoDestination.
    // `errorText` (when given) receives a sentence for every failure.
    bool writeImage(const QImage& image, const QString& path, const QString& type, const QVariantMap& options,
                    int* errorCode, QString* errorText) const;

    // Whether this item's output title is `title`, exactly.
    bool existsOutputFileTitle(const QString& title) const { return m_dstTitle == title; }
    QString dstTitle() const { return m_dstTitle; }
    void setDstTitle(const QString& title) { m_dstTitle = title; }
    QString dstFilePath() const { return m_dstFilePath; }
    void setDstFilePath(const QString& path) { m_dstFilePath = path; }

private:
    QString m_imagePath;
    QString m_dstTitle;
    QString m_dstFilePath;
    QString m_uti;
    QString m_errorString;
    QSize m_storedSize;
    int m_orientation = 1;
    int64_t m_fileSize = -1;
    QImage m_thumbnail;
    bool m_valid = false;
    bool m_error = false;
};

Q_DECLARE_METATYPE(std::shared_ptr<IM_ImageItem>)
