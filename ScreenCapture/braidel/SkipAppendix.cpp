/*
 * Copies a finished side file to the end of the media output inside one 'skip' box, then deletes
 * it. The box header, with the full size, goes out before the data, so the size comes from fstat
 * and is compared with the bytes really copied. The side file is removed only after the copy and
 * the flush succeeded; on failure it remains on disk.
 */
#include "braidel/SkipAppendix.h"

#include "Scribbal/QVLogEx.h"
#include "braidel/CptfFormat.h"
#include "braidel/SideFile.h"

#include <fcntl.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <vector>

extern "C" {
#include <libavformat/avio.h>
}

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

AppendResult AppendSideFile(AVIOContext* output, SideFile& sideFile)
{
    const std::string sidePath = sideFile.Path();
    if (!output || sidePath.empty() || access(sidePath.c_str(), R_OK | W_OK) != 0) {
        return AppendResult::NoSideFile;
    }
    const int fd = ::open(sidePath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    std::unique_ptr<std::FILE, FileCloser> side(fd >= 0 ? ::fdopen(fd, "rb") : nullptr);
    if (fd >= 0 && !side) {
        ::close(fd);
    }
    struct stat info {};
    if (!side || fstat(fileno(side.get()), &info) != 0 || !S_ISREG(info.st_mode)) {
        return AppendResult::NoSideFile;
    }
    avio_flush(output);
    const auto blockSize = uint64_t(info.st_size);
    uint8_t header[16];
    std::size_t headerSize = Cptf::kBoxHeaderSize;
    // The box size includes its own header: a block of 100 bytes gives 108. The short form holds
    // blocks of up to 4294967287 bytes.
    if (blockSize + Cptf::kBoxHeaderSize <= UINT32_MAX) {
        Cptf::PutBE32(header, uint32_t(blockSize + Cptf::kBoxHeaderSize));
        std::copy(std::begin(Cptf::kSkipType), std::end(Cptf::kSkipType), header + 4);
    } else {
        // A large-size box: size 1, the type, then the 64-bit size of the whole box.
        const uint64_t boxSize = blockSize + 16;
        Cptf::PutBE32(header, 1);
        std::copy(std::begin(Cptf::kSkipType), std::end(Cptf::kSkipType), header + 4);
        Cptf::PutBE32(header + 8, uint32_t(boxSize >> 32));
        Cptf::PutBE32(header + 12, uint32_t(boxSize));
        headerSize = 16;
    }
    avio_write(output, header, int(headerSize));
    std::vector<uint8_t> chunk(Cptf::kAppendChunkBytes);
    uint64_t copied = 0;
    for (;;) {
        // Zero means end of file or a read error; ferror below tells them apart.
        const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), side.get());
        if (got == 0) {
            break;
        }
        avio_write(output, chunk.data(), int(got));
        copied += got;
    }
    const bool readFailed = std::ferror(side.get()) != 0 || copied != blockSize;
    // Flushed before the check, since avio_write returns nothing and a failure on buffered bytes
    // shows in output->error only once they are written.
    avio_flush(output);
    if (readFailed || output->error < 0) {
        QVLogEx(L"[CptfAppendix]Appending the event block failed (read %d, write %d); the side file is kept",
                int(readFailed), output->error);
        return AppendResult::Failed;
    }
    side.reset();
    // A failed deletion is only logged: the block is already in the media file, so the result
    // stays Appended.
    if (!sideFile.Remove()) {
        QVLogEx(L"[CptfAppendix]The side file could not be deleted (%d)", errno);
    }
    return AppendResult::Appended;
}
