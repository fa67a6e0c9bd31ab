/*
 * Gives TagLib random access to a file descriptor, with a position kept in the object instead of
 * the descriptor's own offset. Block writes, inserts and the moving of a tail all pass through
 * writeAt, which retries interrupted calls and finishes partial ones. The first error is stored
 * and blocks later writes and truncations, so a caller can run a whole save and ask for the
 * failure once at the end. Inserting and removing shift the rest of the file in place, then cut
 * off what is left over.
 */
#include "Tagwell/TagwellFdStream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {
// Bytes moved at a time, which bounds the memory a shift needs however large the file is.
constexpr long kMoveChunk = 1 << 20;
}

TagwellFdStream::TagwellFdStream(int fd, const QString& name, bool readOnly)
    : m_fd(fd), m_name(name.toStdString()), m_readOnly(readOnly)
{
}

TagLib::FileName TagwellFdStream::name() const
{
    return m_name.c_str();
}

TagLib::ByteVector TagwellFdStream::readBlock(unsigned long length)
{
    TagLib::ByteVector data(static_cast<unsigned int>(length), 0);
    long done = 0;
    while (done < static_cast<long>(length)) {
        // One pread may return less than was asked for, so reading goes on until the length is
        // reached or a zero marks the end of the file.
        const ssize_t n = ::pread(m_fd, data.data() + done, length - done, m_position + done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            fail(QStringLiteral("read"), errno);
            break;
        }
        if (n == 0) {
            break;
        }
        done += n;
    }
    // The block shrinks to the bytes really read, so a read near the end returns a short block
    // without padding.
    data.resize(static_cast<unsigned int>(done));
    m_position += done;
    return data;
}

void TagwellFdStream::fail(const QString& what, int error)
{
    // Later errors often follow from the first, so that one is kept.
    if (m_failure.isEmpty()) {
        m_failure = QStringLiteral("%1 failed: %2").arg(what, QString::fromLocal8Bit(std::strerror(error)));
    }
}

bool TagwellFdStream::writeAt(long offset, const char* data, long size)
{
    if (m_readOnly) {
        fail(QStringLiteral("write"), EBADF);
        return false;
    }
    if (failed()) {
        return false;
    }
    long done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(m_fd, data + done, size - done, offset + done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A write of zero bytes makes no progress; it counts as an input/output error, or the loop
        // could run forever.
        if (n <= 0) {
            fail(QStringLiteral("write"), n < 0 ? errno : EIO);
            return false;
        }
        done += n;
    }
    return true;
}

void TagwellFdStream::writeBlock(const TagLib::ByteVector& data)
{
    if (writeAt(m_position, data.data(), data.size())) {
        m_position += data.size();
    }
}

bool TagwellFdStream::moveTail(long from, long to)
{
    const long end = length();
    // With nothing to move this still reports an earlier failure: length() returns 0 when fstat
    // fails, which would otherwise look like an empty tail.
    if (from == to || from >= end) {
        return !failed();
    }
    const long count = end - from;
    std::vector<char> buffer(static_cast<size_t>(std::min(count, kMoveChunk)));
    // Growing moves from the end backwards and shrinking from the start forwards, so no byte is
    // overwritten before it has been moved.
    for (long moved = 0; moved < count;) {
        const long chunk = std::min(count - moved, kMoveChunk);
        // With a tail of 2.5 MiB, growing copies the chunks at offsets 1.5, 0.5 and 0 MiB, and
        // shrinking those at 0, 1 and 2 MiB.
        const long offset = to > from ? count - moved - chunk : moved;
        const ssize_t n = ::pread(m_fd, buffer.data(), chunk, from + offset);
        if (n != chunk) {
            fail(QStringLiteral("read"), n < 0 ? errno : EIO);
            return false;
        }
        if (!writeAt(to + offset, buffer.data(), chunk)) {
            return false;
        }
        moved += chunk;
    }
    return true;
}

void TagwellFdStream::insert(const TagLib::ByteVector& data, unsigned long start, unsigned long replace)
{
    const long s = static_cast<long>(start);
    const long size = static_cast<long>(data.size());
    const long r = static_cast<long>(replace);
    // Replacing 10 bytes at 100 with 4 in a file of 1000 moves the tail from 110 to 104 and cuts
    // the file to 994. Equal sizes need no move at all.
    if (size != r) {
        const long oldEnd = length();
        if (!moveTail(s + r, s + size)) {
            return;
        }
        if (size < r) {
            truncate(oldEnd - (r - size));
        }
    }
    // The data goes in after the tail has moved; written earlier, a longer block would overwrite
    // bytes not yet moved.
    if (writeAt(s, data.data(), size)) {
        m_position = s + size;
    }
}

void TagwellFdStream::removeBlock(unsigned long start, unsigned long length)
{
    const long s = static_cast<long>(start);
    const long l = static_cast<long>(length);
    const long oldEnd = this->length();
    if (l <= 0 || s >= oldEnd) {
        return;
    }
    // A block reaching past the end is cut to what exists, so the new length cannot fall below the
    // start.
    const long cut = std::min(l, oldEnd - s);
    if (moveTail(s + cut, s)) {
        truncate(oldEnd - cut);
    }
}

bool TagwellFdStream::readOnly() const
{
    return m_readOnly;
}

bool TagwellFdStream::isOpen() const
{
    return m_fd >= 0;
}

void TagwellFdStream::seek(long offset, Position p)
{
    switch (p) {
    case Beginning:
        m_position = offset;
        break;
    case Current:
        m_position += offset;
        break;
    case End:
        m_position = length() + offset;
        break;
    }
    // A seek before the start stops at 0, while a position past the end is allowed.
    if (m_position < 0) {
        m_position = 0;
    }
}

long TagwellFdStream::tell() const
{
    return m_position;
}

long TagwellFdStream::length()
{
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) {
        fail(QStringLiteral("stat"), errno);
        return 0;
    }
    return static_cast<long>(st.st_size);
}

void TagwellFdStream::truncate(long length)
{
    if (m_readOnly || failed()) {
        return;
    }
    if (::ftruncate(m_fd, length) != 0) {
        fail(QStringLiteral("truncate"), errno);
    }
}
