/*
 * Makes a JPEG preview of a video on the phone without copying the whole file over. One function
 * builds a random-access reader that fetches blocks through adb; the other hands such a reader to
 * the frame grabber, then scales, encodes and stores the picture.
 */
#include "Devorin/DeviceThumbnail.h"

#include "Devorin/AdbParsers.h"

#include "Basterra/IM_Logger.h"
#include "Platform/AtomicFile.h"
#include "Robelka/AdbHelper.h"

#include <QBuffer>
#include <QImage>

#include <cstring>
#include <memory>

namespace DeviceThumbnail {

namespace {

// One adb call reads one block; the last block read is kept, as the demuxer reads in small steps.
constexpr int64_t kBlockSize = 256 * 1024;

struct BlockCache {
    // No real block has index -1, so the first read fetches.
    int64_t index = -1;
    QByteArray data;
};

} // namespace

Source adbReader(const QString& serial, const QString& devicePath)
{
    Source source;
    const AdbHelper::Result stat = AdbHelper::run(
        AdbHelper::shellArguments({QStringLiteral("stat"), QStringLiteral("-c"), QStringLiteral("%s %F"), devicePath}),
        serial);
    bool isDirectory = false;
    if (!stat.ok() || !AdbParsers::parseStat(stat.output, source.size, isDirectory) || isDirectory) {
        // A directory has already set the size by now; zero makes `write` refuse the source.
        source.size = 0;
        return source;
    }
    // Copies of the reader function share this one block, and no lock guards it: use them from one
    // thread at a time.
    auto cache = std::make_shared<BlockCache>();
    source.read = [serial, devicePath, cache](int64_t offset, uint8_t* buffer, int64_t length) -> int64_t {
        // Offset 300000 lies in block 1, so `dd` skips one block and the copy starts at 300000 -
        // 262144 = 37856.
        const int64_t index = offset / kBlockSize;
        if (cache->index != index) {
            // exec-out hands the command to the phone's shell like `shell`, without a terminal.
            QStringList arguments{QStringLiteral("exec-out")};
            // `mid(1)` drops the first argument, whose place `exec-out` takes.
            arguments += AdbHelper::shellArguments({QStringLiteral("dd"), QStringLiteral("if=") + devicePath,
                                                    QStringLiteral("bs=%1").arg(kBlockSize),
                                                    QStringLiteral("skip=%1").arg(index), QStringLiteral("count=1")})
                             .mid(1);
            const AdbHelper::Result block = AdbHelper::run(arguments, serial);
            if (!block.ok()) {
                // The cached block stays valid, as the index changes only after a successful read.
                return -1;
            }
            cache->index = index;
            cache->data = block.output;
        }
        const int64_t inBlock = offset - index * kBlockSize;
        const int64_t available = std::max<int64_t>(0, cache->data.size() - inBlock);
        // A read stops at the block's end: 1000 bytes from offset 262000 give 144, and the rest
        // takes another call. At or past the end of the file the answer is 0.
        const int64_t count = std::min(length, available);
        if (count > 0) {
            std::memcpy(buffer, cache->data.constData() + inBlock, size_t(count));
        }
        return count;
    };
    return source;
}

bool write(const Source& source, const QString& localPath, QSize size)
{
    if (!source.read || source.size <= 0 || localPath.isEmpty()) {
        return false;
    }
    QString why;
    const QImage frame = QVFrameGrabber::grabFromReader(source.read, source.size, -1, &why);
    if (frame.isNull()) {
        IM_Logger::share().logError("No thumbnail of the device video: %s", qUtf8Printable(why));
        return false;
    }
    // The size is a box to fit into: a 1920x1080 frame in 320x320 becomes 320x180. An invalid size
    // keeps the frame as grabbed.
    const QImage scaled = size.isValid() ? frame.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation) : frame;
    // Encoded in memory first, so a failed encoding never touches the local file.
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    if (!buffer.open(QIODevice::WriteOnly) || !scaled.save(&buffer, "JPEG")) {
        IM_Logger::share().logError("The thumbnail could not be encoded.");
        return false;
    }
    // Written whole or not at all: a full disk leaves no cut picture behind.
    QString error;
    if (!AtomicFile::write(localPath, jpeg, &error)) {
        IM_Logger::share().logError("The thumbnail could not be written: %s", qUtf8Printable(error));
        return false;
    }
    return true;
}

} // namespace DeviceThumbnail
