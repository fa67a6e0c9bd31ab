/*
 * Checks GIF writing from the outside: most tests run the built Animora program as a child process
 * and then inspect what it left on disk. A test makes JPEG frames with ffmpeg, puts them with a
 * delay and a destination into a job, and runTool saves that job as a property list and passes its
 * path to the program. GifProbe reads the finished GIF back, while refused jobs are judged by exit
 * code, error text and the files left in the folder. The last test skips the process and hands raw
 * pixels to AnimoraWriter directly.
 */
#include "Animora/AnimoraWriter.h"
#include "Animora/AnimoraJob.h"

#include "Platform/PropertyList.h"

#include "support/FullFileSystem.h"
#include "support/GifProbe.h"
#include "support/MediaFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A JPEG test picture of `size` made by the ffmpeg tool (cached for the run).
QString jpeg(const QString& size, int pattern = 0)
{
    // Pattern 0 gives ffmpeg's test picture and other values give colour bars, so two frames of
    // the same size can still differ.
    const QString source =
        pattern == 0 ? QStringLiteral("testsrc=size=%1").arg(size) : QStringLiteral("smptebars=size=%1").arg(size);
    // Size and pattern are both part of the file name, because the cached picture is found by it:
    // animora-160x120-1.jpg must not stand for pattern 0.
    return MediaFixtures::madeWithFfmpeg(QStringLiteral("animora-%1-%2.jpg").arg(size).arg(pattern),
                                         {QStringLiteral("-y"), QStringLiteral("-v"), QStringLiteral("error"),
                                          QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), source,
                                          QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-f"),
                                          QStringLiteral("image2")});
}

QString toolPath()
{
    // Found relative to the test program's own folder and not the working directory, so the tool
    // has to be built into the bin folder beside it.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/Animora"));
}

// The exit code is -1 for a tool that crashed, which keeps a crash from passing as success.
struct ToolRun {
    int exitCode = -1;
    QString output;
};

// Runs the tool on a job file holding `job`.
ToolRun runTool(const QTemporaryDir& folder, const QVariantMap& job)
{
    const QString jobPath = folder.filePath(QStringLiteral("makegif.plist"));
    EXPECT_TRUE(PropertyList::writeFile(jobPath, job));
    QProcess tool;
    tool.start(toolPath(), {jobPath});
    EXPECT_TRUE(tool.waitForFinished(60000)) << qPrintable(tool.errorString());
    // Trimming removes the line end after the message, so a newline still found in the output
    // means more than one line was printed.
    return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
            QString::fromLocal8Bit(tool.readAllStandardError()).trimmed()};
}

QVariantMap jobOf(const QStringList& frames, double delay, const QString& dst)
{
    return AnimoraJob{frames, delay, dst}.toMap();
}

// Files in `folder` other than the job file.
QStringList leftovers(const QString& folder)
{
    // Hidden files are listed too, since a temporary file whose name starts with a dot would
    // otherwise go unnoticed.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.removeAll(QStringLiteral("makegif.plist"));
    return names;
}

TEST(AnimoraTool, WritesEveryFrameWithTheRoundedDelayAndLoopsForEver)
{
    const QString a = jpeg(QStringLiteral("160x120"));
    const QString b = jpeg(QStringLiteral("160x120"), 1);
    ASSERT_FALSE(a.isEmpty());
    ASSERT_FALSE(b.isEmpty());
    for (const double delay : {0.25, 0.5, 0.333}) {
        SCOPED_TRACE(delay);
        QTemporaryDir folder;
        const QString gif = folder.filePath(QStringLiteral("out.gif"));
        const ToolRun run = runTool(folder, jobOf({a, b, a}, delay, gif));
        ASSERT_EQ(run.exitCode, 0) << qPrintable(run.output);
        const QList<GifProbe::Frame> frames = GifProbe::frames(gif);
        ASSERT_EQ(frames.size(), 3);
        // GIF stores delays in hundredths of a second, so 0.333 becomes round(33.3) / 100 = 0.33,
        // while 0.25 and 0.5 are kept exactly.
        const double expected = std::round(delay * 100) / 100;
        for (const GifProbe::Frame& frame : frames) {
            EXPECT_EQ(frame.width, 160);
            EXPECT_EQ(frame.height, 120);
            EXPECT_NEAR(frame.seconds, expected, 1e-6); // the last frame included
        }
        // In a GIF a loop count of 0 means repeating without end.
        EXPECT_EQ(GifProbe::loopCount(gif), 0);
        EXPECT_EQ(leftovers(folder.path()), QStringList{QStringLiteral("out.gif")});
    }
}

TEST(AnimoraTool, ScalesEveryFrameToTheFirstOnesSize)
{
    const QString small = jpeg(QStringLiteral("200x100"));
    const QString large = jpeg(QStringLiteral("640x480"), 1);
    QTemporaryDir folder;
    const QString gif = folder.filePath(QStringLiteral("two sizes.gif"));
    // The first frame is 2:1 and the second 4:3, so the second changes its proportions as well as
    // its size. Just the resulting dimensions are checked, not how the picture is fitted into
    // them.
    const ToolRun run = runTool(folder, jobOf({small, large}, 0.5, gif));
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.output);
    const QList<GifProbe::Frame> frames = GifProbe::frames(gif);
    ASSERT_EQ(frames.size(), 2);
    for (const GifProbe::Frame& frame : frames) {
        EXPECT_EQ(frame.width, 200);
        EXPECT_EQ(frame.height, 100);
    }
}

TEST(AnimoraTool, RefusedJobsExitNonZeroWithASentenceAndLeaveNoFile)
{
    const QString frame = jpeg(QStringLiteral("160x120"));
    QTemporaryDir folder;
    const QString gif = folder.filePath(QStringLiteral("out.gif"));
    const QString missing = folder.filePath(QStringLiteral("gone.jpg"));
    // A file that exists and has a picture's name but holds text, so the refusal has to come from
    // decoding it. It stays in the folder, which is why the leftovers below name it.
    QFile notAPicture(folder.filePath(QStringLiteral("notes.jpg")));
    ASSERT_TRUE(notAPicture.open(QIODevice::WriteOnly));
    notAPicture.write("plain text, no picture");
    notAPicture.close();
    struct Case {
        const char* name;
        QVariantMap job;
        const char* sentence;
    };
    // Each row spoils one thing in an otherwise usable job. The first row puts a good frame before
    // the absent one, so a failure after the first picture must leave no GIF either.
    const Case cases[] = {
        {"missing frame", jobOf({frame, missing}, 0.5, gif), "cannot be read"},
        {"unreadable frame", jobOf({notAPicture.fileName()}, 0.5, gif), "cannot be read"},
        {"no frames", jobOf({}, 0.5, gif), "no frames"},
        {"relative frame", jobOf({QStringLiteral("frames/a.jpg")}, 0.5, gif), "not absolute"},
        {"relative destination", jobOf({frame}, 0.5, QStringLiteral("out.gif")), "not an absolute"},
        {"no delay", jobOf({frame}, 0.0, gif), "delay"},
        {"no folder", jobOf({frame}, 0.5, folder.filePath(QStringLiteral("none/out.gif"))), "does not exist"},
    };
    // The cases share one folder and the job file is rewritten each time, so a file left by one
    // case would also fail the cases after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = runTool(folder, c.job);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_TRUE(run.output.contains(QLatin1String(c.sentence))) << qPrintable(run.output);
        EXPECT_FALSE(run.output.contains(QLatin1Char('\n'))) << "one sentence";
        EXPECT_FALSE(QFileInfo::exists(gif));
        EXPECT_EQ(leftovers(folder.path()), QStringList{QStringLiteral("notes.jpg")});
    }
}

TEST(AnimoraTool, AFullDiskFailsAndKeepsTheOlderGif)
{
    FullFileSystem disk;
    if (!disk.isMounted()) {
        GTEST_SKIP() << qPrintable(disk.reason());
    }
    // The frame and the older GIF have to be made before the disk is filled. The job file goes to
    // a separate temporary folder, as the full disk has no room for it.
    const QString frame = jpeg(QStringLiteral("640x480"));
    const QString gif = QDir(disk.path()).filePath(QStringLiteral("old.gif"));
    QFile old(gif);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("GIF89a older file");
    old.close();
    ASSERT_TRUE(disk.fill());
    QTemporaryDir folder;
    const ToolRun run = runTool(folder, jobOf({frame, frame, frame}, 0.5, gif));
    EXPECT_NE(run.exitCode, 0);
    EXPECT_FALSE(run.output.isEmpty());
    QFile kept(gif);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The old bytes must survive unchanged, so the destination may not be truncated or replaced
    // before the new GIF is complete.
    EXPECT_EQ(kept.readAll(), QByteArray("GIF89a older file"));
    // The pattern matches names that begin with a dot, which QDir lists only when Hidden is set.
    const QStringList parts = QDir(disk.path()).entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden);
    EXPECT_TRUE(parts.isEmpty()) << qPrintable(parts.join(' '));
}

TEST(AnimoraWriter, WritesPixelFramesAsGiven)
{
    // 4 by 2 pixels at 4 bytes each: a row takes 16 bytes and the whole picture 32.
    AnimoraRgbaFrame red{4, 2, 16, QByteArray()};
    for (int i = 0; i < 8; ++i) {
        // The explicit length is needed because the pixel contains zero bytes, and an append
        // without it would stop at the first one.
        red.pixels.append("\xff\x00\x00\xff", 4);
    }
    QTemporaryDir folder;
    const QString gif = folder.filePath(QStringLiteral("one.gif"));
    QString error;
    ASSERT_TRUE(AnimoraWriter::writeFrames({red}, 0.1, gif, &error)) << qPrintable(error);
    const QList<GifProbe::Frame> frames = GifProbe::frames(gif);
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(frames[0].width, 4);
    EXPECT_EQ(frames[0].height, 2);

    // Two rows of 16 bytes need 32, but just 10 are given, so the writer has to refuse the frame
    // and fill in the error.
    AnimoraRgbaFrame shortRows{4, 2, 16, QByteArray(10, '\0')};
    EXPECT_FALSE(AnimoraWriter::writeFrames({shortRows}, 0.1, folder.filePath(QStringLiteral("bad.gif")), &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
