#include "Velmora/TranscodeWriteBehind.h"

#include "support/FullFileSystem.h"
#include "support/TestHome.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
}

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

namespace {

QByteArray pattern(int size, char seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) {
        bytes[i] = char(seed + i * 7);
    }
    return bytes;
}

// What a muxer does to its file: a stretch longer than the buffer, a size patched in at the start,
// the size asked for, more at the end. Returns what each step answered.
std::vector<int64_t> writeLikeAMuxer(AVIOContext* io)
{
    std::vector<int64_t> answers;
    const QByteArray body = pattern(700 * 1024, 3);
    avio_write(io, reinterpret_cast<const unsigned char*>(body.constData()), int(body.size()));
    answers.push_back(avio_size(io));
    answers.push_back(avio_seek(io, 4, SEEK_SET));
    avio_wb32(io, 0x11223344);
    answers.push_back(avio_seek(io, int64_t(body.size()) + 100, SEEK_SET)); // past the end: a hole
    const QByteArray tail = pattern(5000, 9);
    avio_write(io, reinterpret_cast<const unsigned char*>(tail.constData()), int(tail.size()));
    answers.push_back(avio_tell(io));
    answers.push_back(avio_seek(io, -10, SEEK_CUR));
    avio_wb16(io, 0xabcd);
    avio_flush(io);
    answers.push_back(avio_size(io));
    answers.push_back(io->error);
    return answers;
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The file, and every answer the muxer gets, are those of libavformat's own file output, queued or
// direct.
TEST(TranscodeWriteBehind, WritesWhatTheFileProtocolWould)
{
    const QString theirs = QDir(TestHome::path()).filePath(QStringLiteral("file-protocol.bin"));
    AVIOContext* direct = nullptr;
    ASSERT_GE(avio_open2(&direct, QFile::encodeName(theirs).constData(), AVIO_FLAG_WRITE, nullptr, nullptr), 0);
    const std::vector<int64_t> expected = writeLikeAMuxer(direct);
    ASSERT_EQ(avio_closep(&direct), 0);

    for (const auto mode : {TranscodeWriteBehind::Mode::Queued, TranscodeWriteBehind::Mode::Direct}) {
        const QString ours = QDir(TestHome::path()).filePath(QStringLiteral("write-behind-%1.bin").arg(int(mode)));
        TranscodeWriteBehind writer(mode);
        ASSERT_EQ(writer.open(ours), 0);
        EXPECT_EQ(writeLikeAMuxer(writer.context()), expected);
        EXPECT_EQ(writer.close(), 0);
        const QByteArray written = contents(ours);
        EXPECT_EQ(written.size(), contents(theirs).size());
        EXPECT_TRUE(written == contents(theirs));
    }
}

// Whatever is at the name already, a link another user planted included, is refused and left alone.
TEST(TranscodeWriteBehind, NeverOpensWhatIsThereAlready)
{
    const QString victim = QDir(TestHome::path()).filePath(QStringLiteral("victim.bin"));
    TestHome::writeFile(victim, "not to be touched");
    const QString link = QDir(TestHome::path()).filePath(QStringLiteral("planted.part"));
    ASSERT_TRUE(QFile::link(victim, link));
    const QString dangling = QDir(TestHome::path()).filePath(QStringLiteral("dangling.part"));
    ASSERT_TRUE(QFile::link(QDir(TestHome::path()).filePath(QStringLiteral("made-through-link")), dangling));
    for (const QString& path : {victim, link, dangling}) {
        TranscodeWriteBehind writer;
        EXPECT_EQ(writer.open(path), AVERROR(EEXIST)) << qPrintable(path);
    }
    EXPECT_EQ(contents(victim), QByteArray("not to be touched"));
    EXPECT_FALSE(QFileInfo::exists(QDir(TestHome::path()).filePath(QStringLiteral("made-through-link"))));
}

// A write the file system refuses reaches the muxer and the close, as the file protocol's would.
TEST(TranscodeWriteBehind, ReportsRefusedWritesAndMissingFolders)
{
    TranscodeWriteBehind missing;
    EXPECT_EQ(missing.open(QDir(TestHome::path()).filePath(QStringLiteral("no-such-folder/out.bin"))), AVERROR(ENOENT));
    EXPECT_EQ(missing.close(), 0);

    FullFileSystem disk;
    if (!disk.isMounted()) {
        GTEST_SKIP() << "no small file system to fill: " << qPrintable(disk.reason());
    }
    ASSERT_TRUE(disk.fill());
    TranscodeWriteBehind full;
    ASSERT_EQ(full.open(disk.path() + QStringLiteral("/out.bin")), 0);
    const QByteArray bytes = pattern(4 << 20, 1);
    for (int i = 0; i < 8; ++i) {
        avio_write(full.context(), reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()));
    }
    EXPECT_EQ(full.close(), AVERROR(ENOSPC));
}
