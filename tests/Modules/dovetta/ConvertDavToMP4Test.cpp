#include "DavFixtures.h"
#include "DovettaLibrary.h"

#include "support/MediaFixtures.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <thread>

using namespace DavFixtures;

namespace {

class ConvertDavToMP4Test : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dovetta().isComplete()) << qPrintable(dovetta().error); }

    static QString inHome(const QString& name) { return TestHome::path() + QLatin1Char('/') + name; }
};

// START, then only progress reports, each differing from the one before (the final 100 may
// repeat), ending with 100, then DONE.
void expectCompleteRun(const DavEventLog& log)
{
    ASSERT_GE(log.events.size(), 3u);
    EXPECT_EQ(log.events.front(), (DavEvent{DAV_EVT_START, 0, 0}));
    EXPECT_EQ(log.events.back(), (DavEvent{DAV_EVT_DONE, 0, 0}));
    const std::vector<uint32_t> progress = log.progress();
    EXPECT_EQ(progress.size() + 2, log.events.size());
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 100u);
    for (std::size_t i = 0; i < progress.size(); ++i) {
        EXPECT_LE(progress[i], 100u);
        if (i > 0 && !(i + 1 == progress.size() && progress[i] == 100)) {
            EXPECT_NE(progress[i], progress[i - 1]) << "report " << i;
        }
    }
    for (const DavEvent& event : log.events) {
        EXPECT_EQ(event.reserved, 0u);
    }
}

// One decodable H.264 stream of kFrames packets, packet i stamped i x fpsDen / fpsNum seconds.
void expectRemuxedStream(const QString& path, qint64 fpsNum, qint64 fpsDen)
{
    const Probe probe = DavFixtures::probe(path);
    ASSERT_TRUE(probe.error.isEmpty()) << qPrintable(probe.error);
    EXPECT_TRUE(probe.formatName.contains(QLatin1String("mp4"))) << qPrintable(probe.formatName);
    EXPECT_EQ(probe.streamCount, 1);
    EXPECT_EQ(probe.codecType, QLatin1String("video"));
    EXPECT_EQ(probe.codecName, QLatin1String("h264"));
    EXPECT_EQ(probe.decodedFrames, kFrames);
    ASSERT_EQ(probe.pts.size(), kFrames);
    for (qsizetype i = 0; i < probe.pts.size(); ++i) {
        EXPECT_EQ(probe.dts.at(i), probe.pts.at(i)) << "packet " << i;
        EXPECT_EQ(probe.pts.at(i) * probe.timeBaseNum * fpsNum, i * fpsDen * probe.timeBaseDen) << "packet " << i;
    }
}

// A path of exactly `bytes` UTF-8 bytes that names `name` in `folder`, padded with "./" segments.
QString paddedPath(const QString& folder, const QString& name, qsizetype bytes)
{
    QString prefix = folder + QLatin1Char('/');
    qsizetype padding = bytes - prefix.toUtf8().size() - name.toUtf8().size();
    if (padding % 2 != 0) {
        prefix += QLatin1Char('/');
        --padding;
    }
    return prefix + QStringLiteral("./").repeated(padding / 2) + name;
}

} // namespace

TEST_F(ConvertDavToMP4Test, RemuxesARawStreamWithStampsFromTheFrameRate)
{
    const QString stream = rawStream(30);
    ASSERT_FALSE(stream.isEmpty());
    // A raw stream keeps the direct path whatever its name says.
    const QString namedDav = inHome(QStringLiteral("camera.dav"));
    ASSERT_TRUE(QFile::copy(stream, namedDav));

    const struct {
        QString source;
        int fpsNum;
        int fpsDen;
        qint64 expectedNum; // the rate the stamps follow
        qint64 expectedDen;
    } cases[] = {
        {stream, 25, 1, 25, 1},   {stream, 0, 0, 30, 1}, // the stream's own rate
        {stream, 25, 0, 30, 1},   {stream, 30000, 1001, 30000, 1001},
        {namedDav, 25, 1, 25, 1},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << n << ": " << c.fpsNum << "/" << c.fpsDen);
        // Non-ASCII names check the path conversion on the way.
        const QString output = inHome(QStringLiteral("Überwachung 日本 \U0001F600 %1.mp4").arg(n++));
        DavEventLog log;
        EXPECT_EQ(convertDavToMP4(c.source, output, c.fpsNum, c.fpsDen, &log), 1);
        expectCompleteRun(log);
        expectRemuxedStream(output, c.expectedNum, c.expectedDen);
    }
}

TEST_F(ConvertDavToMP4Test, KeepsTheDirectPathForAStreamTheSearchRefuses)
{
    // Raw H.264 from its first byte, but with a SEI between its only SPS and the PPS: the SPS
    // search finds nothing, so only the direct open converts it.
    const QByteArray stream = withSeiBeforePps(readFile(rawStream(30)));
    ASSERT_FALSE(stream.isEmpty());
    const QString source = inHome(QStringLiteral("sei-first.h264"));
    ASSERT_TRUE(writeFile(source, stream));
    std::FILE* file = std::fopen(QFile::encodeName(source).constData(), "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(dovetta().findSPSPPSStart(file), -1);
    std::fclose(file);

    const QString output = inHome(QStringLiteral("sei-first.mp4"));
    DavEventLog log;
    EXPECT_EQ(convertDavToMP4(source, output, 25, 1, &log), 1);
    expectCompleteRun(log);
    expectRemuxedStream(output, 25, 1);
}

TEST_F(ConvertDavToMP4Test, FindsTheStreamBehindARecorderHeader)
{
    const QByteArray stream = readFile(rawStream(30));
    ASSERT_FALSE(stream.isEmpty());
    const QByteArray header = recorderHeader(static_cast<int>(stream.size()));
    const QString recording = inHome(QStringLiteral("recording.bin"));
    ASSERT_TRUE(writeFile(recording, header + stream));
    ASSERT_FALSE(probe(recording).error.isEmpty()) << "FFmpeg should not open the file by itself";

    std::FILE* file = std::fopen(QFile::encodeName(recording).constData(), "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(dovetta().findSPSPPSStart(file), header.size() + firstSpsOffset(stream));
    std::fclose(file);

    const QString output = inHome(QStringLiteral("recording.mp4"));
    DavEventLog log;
    EXPECT_EQ(convertDavToMP4(recording, output, 25, 1, &log), 1);
    expectCompleteRun(log);
    // Positions count from the found offset, so before the final report no packet gets past the
    // share of the file that follows the header.
    const std::vector<uint32_t> progress = log.progress();
    const qint64 total = header.size() + stream.size();
    const qint64 offset = header.size() + firstSpsOffset(stream);
    for (std::size_t i = 0; i + 1 < progress.size(); ++i) {
        EXPECT_LE(progress[i], (total - offset) * 100 / total) << "report " << i;
    }
    expectRemuxedStream(output, 25, 1);
}

TEST_F(ConvertDavToMP4Test, DetectsTheStreamBehindAHeaderLongerThanTheSpsSearch)
{
    // No start code in a header of 3 MiB: too far for the SPS search, so only format detection
    // over the whole 10 MiB probe finds the stream.
    const QByteArray stream = readFile(rawStream(30));
    ASSERT_FALSE(stream.isEmpty());
    const QByteArray header(3 * 1024 * 1024, '\x5A');
    const QString recording = inHome(QStringLiteral("long-header.bin"));
    ASSERT_TRUE(writeFile(recording, header + stream));
    std::FILE* file = std::fopen(QFile::encodeName(recording).constData(), "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(dovetta().findSPSPPSStart(file), -1);
    std::fclose(file);

    const QString output = inHome(QStringLiteral("long-header.mp4"));
    DavEventLog log;
    EXPECT_EQ(convertDavToMP4(recording, output, 25, 1, &log), 1);
    expectCompleteRun(log);
    expectRemuxedStream(output, 25, 1);
}

TEST_F(ConvertDavToMP4Test, ReadsADavFileFromItsFirstSps)
{
    const QByteArray stream = readFile(rawStream(30));
    ASSERT_FALSE(stream.isEmpty());
    const QString recording = inHome(QStringLiteral("channel1.dav"));
    ASSERT_TRUE(writeFile(recording, davLayout(stream, 30)));
    // FFmpeg's own reader claims the file, which is why the direct open cannot be taken as is.
    ASSERT_EQ(probe(recording).formatName, QLatin1String("dhav"));

    const QString output = inHome(QStringLiteral("channel1.mp4"));
    DavEventLog log;
    EXPECT_EQ(convertDavToMP4(recording, output, 0, 0, &log), 1);
    expectCompleteRun(log);
    expectRemuxedStream(output, 30, 1);
}

TEST_F(ConvertDavToMP4Test, WritesTheDestinationAsAPlainFile)
{
    // Recorders name exports after channel and time; a colon must not make the name a URL.
    const QString stream = rawStream(30);
    ASSERT_FALSE(stream.isEmpty());
    const QString folder = inHome(QStringLiteral("exports"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder));
    DavEventLog log;
    const int answer = convertDavToMP4(stream, QStringLiteral("ch01:0517.mp4"), 25, 1, &log);
    ASSERT_TRUE(QDir::setCurrent(previous));

    EXPECT_EQ(answer, 1);
    expectCompleteRun(log);
    // ffprobe reads the absolute path as a file too.
    expectRemuxedStream(folder + QStringLiteral("/ch01:0517.mp4"), 25, 1);
}

TEST_F(ConvertDavToMP4Test, RemuxesAFirstPacketOfManyParameterSets)
{
    // Thirty SPS and PPS pairs (the MP4 sample entry holds at most 31 SPS) with three-byte start
    // codes: the extradata outgrows the first packet's own size by far more than the spare byte.
    const QByteArray stream = readFile(tinyStream());
    ASSERT_FALSE(stream.isEmpty());
    QByteArray firstUnit;
    const QByteArray rewritten = withRepeatedParameterSets(stream, 30, &firstUnit);
    ASSERT_FALSE(rewritten.isEmpty());
    QByteArray extradata(2 * firstUnit.size() + 16, '\0');
    int length = 0;
    dovetta().parseExtraData(reinterpret_cast<const uint8_t*>(firstUnit.constData()),
                             static_cast<int>(firstUnit.size()), reinterpret_cast<uint8_t*>(extradata.data()), length);
    ASSERT_GT(length, firstUnit.size() + 1);

    const QString source = inHome(QStringLiteral("parameter-sets.h264"));
    ASSERT_TRUE(writeFile(source, rewritten));
    const QString output = inHome(QStringLiteral("parameter-sets.mp4"));
    DavEventLog log;
    EXPECT_EQ(convertDavToMP4(source, output, 25, 1, &log), 1);
    expectCompleteRun(log);
    expectRemuxedStream(output, 25, 1);
}

TEST_F(ConvertDavToMP4Test, CapsProgressForASourceThatGrows)
{
    // A recorder still writing: once the conversion has started, the file doubles past the size
    // taken at the start, and the reader goes on into the new part.
    const QByteArray stream = readFile(rawStream(30));
    ASSERT_FALSE(stream.isEmpty());
    constexpr int kCopies = 10;
    const QString source = inHome(QStringLiteral("growing.h264"));
    ASSERT_TRUE(writeFile(source, stream.repeated(kCopies)));

    struct Growing {
        DavEventLog log;
        QString path;
        QByteArray more;
        bool grown = false;
    } growing{{}, source, stream.repeated(kCopies)};
    const auto callback = [](uint32_t code, uint32_t value, uint32_t reserved, void* user) {
        auto* state = static_cast<Growing*>(user);
        DavEventLog::callback(code, value, reserved, &state->log);
        if (code == DAV_EVT_START) {
            QFile file(state->path);
            state->grown = file.open(QIODevice::Append) && file.write(state->more) == state->more.size();
        }
    };
    const QString output = inHome(QStringLiteral("growing.mp4"));
    const std::wstring src = source.toStdWString();
    const std::wstring dst = output.toStdWString();
    EXPECT_EQ(dovetta().convertDavToMP4(src.c_str(), dst.c_str(), 25, 1, callback, &growing), 1);
    ASSERT_TRUE(growing.grown);
    expectCompleteRun(growing.log);

    const Probe probe = DavFixtures::probe(output);
    ASSERT_TRUE(probe.error.isEmpty()) << qPrintable(probe.error);
    EXPECT_EQ(probe.decodedFrames, 2 * kCopies * kFrames) << "the part written during the conversion is read";
}

TEST_F(ConvertDavToMP4Test, ReportsFilesThatCannotBeOpened)
{
    const QString stream = rawStream(30);
    ASSERT_FALSE(stream.isEmpty());
    const QString missing = inHome(QStringLiteral("missing.dav"));
    const QString unwritable = inHome(QStringLiteral("no-such-folder/out.mp4"));
    const QString writable = inHome(QStringLiteral("out.mp4"));

    const struct {
        QString source;
        QString destination;
        std::vector<DavEvent> events;
    } cases[] = {
        {missing, unwritable, {{DAV_EVT_ERROR, DAV_ERR_OPEN_SOURCE, 0}, {DAV_EVT_ERROR, DAV_ERR_OPEN_DEST, 0}}},
        {missing, writable, {{DAV_EVT_ERROR, DAV_ERR_OPEN_SOURCE, 0}}},
        {stream, unwritable, {{DAV_EVT_ERROR, DAV_ERR_OPEN_DEST, 0}}},
        {QString(), writable, {{DAV_EVT_ERROR, DAV_ERR_OPEN_SOURCE, 0}}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << n++);
        QFile::remove(writable);
        DavEventLog log;
        EXPECT_EQ(convertDavToMP4(c.source, c.destination, 25, 1, &log), 0);
        EXPECT_EQ(log.events, c.events);
    }
    // The destination is created even though the source could not be opened.
    EXPECT_TRUE(QFileInfo::exists(writable));
    EXPECT_EQ(QFileInfo(writable).size(), 0);

    // A destination that is the source itself is refused rather than emptied.
    const QString recording = inHome(QStringLiteral("keep.dav"));
    ASSERT_TRUE(QFile::copy(stream, recording));
    const QString sameFile = inHome(QStringLiteral("./keep.dav"));
    DavEventLog log;
    EXPECT_EQ(convertDavToMP4(recording, sameFile, 25, 1, &log), 0);
    EXPECT_EQ(log.events, (std::vector<DavEvent>{{DAV_EVT_ERROR, DAV_ERR_OPEN_DEST, 0}}));
    EXPECT_EQ(readFile(recording), readFile(stream));
}

TEST_F(ConvertDavToMP4Test, ReadsASourceOfUnknownSize)
{
    // A pipe has no size to count progress against: only the final 100 is reported.
    const QByteArray stream = readFile(rawStream(30));
    ASSERT_FALSE(stream.isEmpty());
    const QString pipe = inHome(QStringLiteral("live.h264"));
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    std::signal(SIGPIPE, SIG_IGN);
    std::thread writer([&] {
        // Blocks until the remuxer opens the pipe for reading.
        QFile file(pipe);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(stream);
        }
    });

    const QString output = inHome(QStringLiteral("live.mp4"));
    DavEventLog log;
    EXPECT_EQ(convertDavToMP4(pipe, output, 25, 1, &log), 1);
    writer.join();
    EXPECT_EQ(log.events,
              (std::vector<DavEvent>{{DAV_EVT_START, 0, 0}, {DAV_EVT_PROGRESS, 100, 0}, {DAV_EVT_DONE, 0, 0}}));
    expectRemuxedStream(output, 25, 1);
}

TEST_F(ConvertDavToMP4Test, RefusesSourcesWithoutAnH264Stream)
{
    const QString mp4 = MediaFixtures::videoOnly();
    ASSERT_FALSE(mp4.isEmpty());
    const QString noise = inHome(QStringLiteral("noise.dav"));
    ASSERT_TRUE(writeFile(noise, QByteArray(4096, '\x5A')));
    const QString empty = inHome(QStringLiteral("empty.dav"));
    ASSERT_TRUE(writeFile(empty, QByteArray()));

    // An MP4 opens directly, but not as a raw stream, and holds no start codes to search for.
    for (const QString& source : {mp4, noise, empty}) {
        SCOPED_TRACE(qPrintable(source));
        DavEventLog log;
        EXPECT_EQ(convertDavToMP4(source, inHome(QStringLiteral("out.mp4")), 25, 1, &log), 0);
        EXPECT_EQ(log.events, (std::vector<DavEvent>{{DAV_EVT_ERROR, DAV_ERR_INPUT, 0}}));
    }
}

TEST_F(ConvertDavToMP4Test, RefusesPathsTooLongForTheWorkBuffer)
{
    const QString stream = rawStream(30);
    ASSERT_FALSE(stream.isEmpty());
    const QString folder = inHome(QStringLiteral("long"));
    ASSERT_TRUE(QDir().mkpath(folder));

    // 2046 bytes and the terminating 0 just fit.
    const QString fits = paddedPath(folder, QStringLiteral("fits.mp4"), 2046);
    ASSERT_EQ(fits.toUtf8().size(), 2046);
    DavEventLog fitsLog;
    EXPECT_EQ(convertDavToMP4(stream, fits, 25, 1, &fitsLog), 1);
    expectCompleteRun(fitsLog);
    ASSERT_TRUE(QFile::remove(fits));

    // Cut at the limit this path would name "victim" in the same folder: it must be refused whole.
    const QString tooLong = paddedPath(folder, QStringLiteral("victim.mp4"), 2050);
    ASSERT_TRUE(tooLong.toUtf8().left(2046).endsWith("/victim"));
    DavEventLog destLog;
    EXPECT_EQ(convertDavToMP4(stream, tooLong, 25, 1, &destLog), 0);
    EXPECT_EQ(destLog.events, (std::vector<DavEvent>{{DAV_EVT_ERROR, DAV_ERR_OPEN_DEST, 0}}));
    EXPECT_TRUE(QDir(folder).isEmpty()) << qPrintable(QDir(folder).entryList().join(QLatin1Char(' ')));

    // A source the file system can open is refused all the same when its path is too long.
    const QString longSource = paddedPath(folder, QStringLiteral("source.h264"), 2047);
    ASSERT_TRUE(QFile::copy(stream, longSource));
    DavEventLog sourceLog;
    EXPECT_EQ(convertDavToMP4(longSource, inHome(QStringLiteral("out.mp4")), 25, 1, &sourceLog), 0);
    EXPECT_EQ(sourceLog.events, (std::vector<DavEvent>{{DAV_EVT_ERROR, DAV_ERR_OPEN_SOURCE, 0}}));
}

TEST_F(ConvertDavToMP4Test, AFailedTrailerIsAnErrorNotDone)
{
    const QString stream = rawStream(30);
    ASSERT_FALSE(stream.isEmpty());
    const QString output = inHome(QStringLiteral("cut.mp4"));

    // A file size limit lets the header through; the packets wait in FFmpeg's write buffer, so
    // the first write past the limit is the trailer's. This test process writes nothing else.
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    limited.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    DavEventLog log;
    const int answer = convertDavToMP4(stream, output, 25, 1, &log);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &previous), 0);

    EXPECT_EQ(answer, 0);
    ASSERT_FALSE(log.events.empty());
    EXPECT_EQ(log.events.front(), (DavEvent{DAV_EVT_START, 0, 0}));
    EXPECT_EQ(log.events.back(), (DavEvent{DAV_EVT_ERROR, DAV_ERR_WRITE_HEADER, 0}));
    EXPECT_FALSE(log.contains(DAV_EVT_DONE));
    const std::vector<uint32_t> progress = log.progress();
    EXPECT_EQ(std::count(progress.begin(), progress.end(), 100u), 0);
    EXPECT_LE(QFileInfo(output).size(), 1024);
}
