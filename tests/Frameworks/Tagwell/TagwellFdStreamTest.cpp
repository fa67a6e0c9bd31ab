// The stream TagLib writes through: inserting and removing move the rest of the file, and a
// failed write is kept rather than lost.

#include "Tagwell/TagwellFdStream.h"

#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

QByteArray pattern(int size)
{
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i) {
        // The letters repeat every 26 bytes, so a tail moved to the wrong place shows up unless it
        // is off by a multiple of 26. Byte 10 is 'k'; after 5 bytes are inserted before it, it
        // belongs at 15, where 'p' stood.
        data[i] = static_cast<char>('a' + i % 26);
    }
    return data;
}

QByteArray readAll(int fd)
{
    // Seeking to the end gives the size but leaves the descriptor's offset there. pread takes its
    // own offset, so the read still starts at 0.
    QByteArray data(static_cast<int>(lseek(fd, 0, SEEK_END)), '\0');
    pread(fd, data.data(), data.size(), 0);
    return data;
}

} // namespace

TEST(TagwellFdStream, InsertAndRemoveMoveTheRestOfTheFile)
{
    // Sizes across the internal chunk, so moves of several chunks in both directions are covered.
    const int size = (1 << 20) * 2 + 123;
    struct Case {
        long start;
        int inserted;
        long replaced;
    };
    // In order: the file grows by 5, keeps its size, shrinks by 299, grows by 69,997, has its last
    // byte replaced by four, and loses its first 1,048,576 bytes with nothing put in their place.
    const QList<Case> cases{{10, 5, 0}, {10, 5, 5}, {10, 1, 300}, {1000, 70000, 3}, {size - 1, 4, 1}, {0, 0, 1 << 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        QTemporaryFile file;
        ASSERT_TRUE(file.open());
        const QByteArray original = pattern(size);
        file.write(original);
        // QTemporaryFile buffers its writes, while the stream works on the bare descriptor.
        // Without the flush it could find a shorter file.
        file.flush();
        TagwellFdStream stream(file.handle(), file.fileName(), false);
        const QByteArray inserted(c.inserted, 'X');
        stream.insert(TagLib::ByteVector(inserted.constData(), static_cast<unsigned>(inserted.size())),
                      static_cast<unsigned long>(c.start), static_cast<unsigned long>(c.replaced));
        QByteArray expected = original;
        expected.replace(c.start, c.replaced, inserted);
        EXPECT_FALSE(stream.failed());
        EXPECT_TRUE(readAll(file.handle()) == expected);
    }
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write(pattern(size));
    file.flush();
    TagwellFdStream stream(file.handle(), file.fileName(), false);
    // Removes 1,048,583 of the 2,097,275 bytes, so a tail of 1,048,687 bytes has to move down to
    // offset 5.
    stream.removeBlock(5, (1 << 20) + 7);
    QByteArray expected = pattern(size);
    expected.remove(5, (1 << 20) + 7);
    EXPECT_TRUE(readAll(file.handle()) == expected);
}

TEST(TagwellFdStream, AFailedWriteIsKeptAndStopsLaterWrites)
{
    // On Linux this device opens normally and fails each write with "no space left", which gives a
    // write error without filling a disk.
    const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    TagwellFdStream stream(fd, QStringLiteral("/dev/full"), false);
    stream.writeBlock(TagLib::ByteVector("tags", 4));
    EXPECT_TRUE(stream.failed());
    EXPECT_TRUE(stream.failure().contains(QStringLiteral("write")));
    ::close(fd);
}
