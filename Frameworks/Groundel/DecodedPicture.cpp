/*
 * Stores a decoded picture as a 64-byte header followed by its raw pixel rows, and loads it back
 * without decoding. Both directions hash the picture file: write puts the digest in the header,
 * and read compares it with the file as it is now, so a changed picture makes the stored pixels
 * void. Every failure gives false or a null image, and the caller can then decode the picture
 * itself.
 */
#include "Groundel/DecodedPicture.h"

#include "Platform/PlacedFile.h"

#include <QCryptographicHash>
#include <QFile>

#include <cstring>

namespace {

constexpr char kMagic[8] = {'S', 'L', 'C', 'P', 'I', 'X', '0', '1'};
// Bounds the sizes taken from a file before memory is set aside for them: at four bytes a pixel
// the largest image is 1 GiB.
constexpr int kMaxSide = 16384;

struct Header {
    char magic[8];
    quint32 width;
    quint32 height;
    quint32 bytesPerLine;
    quint32 format;
    char digest[32];
    quint64 reserved;
};
// The struct is written and read as raw bytes, so its layout is the file format: 8 + 4 × 4 + 32 +
// 8 = 64, with no padding.
static_assert(sizeof(Header) == 64, "the pixels start 64 bytes in");

// Empty on failure, which both callers notice by comparing the size with the header's 32 bytes.
QByteArray fileDigest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QCryptographicHash hash(QCryptographicHash::Blake2b_256);
    if (!hash.addData(&file)) {
        return {};
    }
    return hash.result();
}

// read asks this before it casts the stored number to QImage::Format. None of these formats uses a
// colour table, which the header could not hold.
bool isStoredFormat(quint32 format)
{
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_ARGB32_Premultiplied;
}

} // namespace

namespace DecodedPicture {

QString pathFor(const QString& picturePath)
{
    return picturePath + QStringLiteral(".pixels");
}

bool write(const QString& picturePath, const QImage& image)
{
    const QByteArray digest = fileDigest(picturePath);
    if (image.isNull() || !isStoredFormat(image.format()) || digest.size() != int(sizeof(Header::digest))) {
        return false;
    }
    Header header{};
    std::memcpy(header.magic, kMagic, sizeof(kMagic));
    header.width = quint32(image.width());
    header.height = quint32(image.height());
    header.bytesPerLine = quint32(image.bytesPerLine());
    header.format = quint32(image.format());
    std::memcpy(header.digest, digest.constData(), sizeof(header.digest));
    // Unbuffered writes that report a full disk, synced and put in place by one rename.
    PlacedFile file(pathFor(picturePath));
    // The chain stops at the first failure, so commit is reached only after both writes succeed.
    // fromRawData does not copy; the header and the image outlive the calls.
    return file.open() &&
           file.write(QByteArray::fromRawData(reinterpret_cast<const char*>(&header), qsizetype(sizeof(header)))) &&
           file.write(QByteArray::fromRawData(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes())) &&
           file.commit();
}

QImage read(const QString& picturePath)
{
    QFile file(pathFor(picturePath));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    Header header;
    if (file.read(reinterpret_cast<char*>(&header), sizeof(header)) != qint64(sizeof(header)) ||
        std::memcmp(header.magic, kMagic, sizeof(kMagic)) != 0 || !isStoredFormat(header.format) || header.width == 0 ||
        header.height == 0 || header.width > kMaxSide || header.height > kMaxSide) {
        return {};
    }
    QImage image(int(header.width), int(header.height), QImage::Format(header.format));
    const qint64 pixels = qint64(header.bytesPerLine) * header.height;
    // The rows are read as one block, so the stored row length must equal the one QImage chose. A
    // 100 × 50 picture has 400 bytes a line and 20000 of pixels, so its file must be exactly 20064
    // bytes; a shorter or longer one is refused.
    if (image.isNull() || qint64(image.bytesPerLine()) != header.bytesPerLine ||
        file.size() != qint64(sizeof(header)) + pixels) {
        return {};
    }
    // The picture is read whole only when its form is usable: the digest is checked first.
    const QByteArray digest = fileDigest(picturePath);
    if (digest.size() != int(sizeof(header.digest)) ||
        std::memcmp(digest.constData(), header.digest, sizeof(header.digest)) != 0) {
        return {};
    }
    // The header read left the file at byte 64, where the pixels begin.
    if (file.read(reinterpret_cast<char*>(image.bits()), pixels) != pixels) {
        return {};
    }
    return image;
}

} // namespace DecodedPicture
