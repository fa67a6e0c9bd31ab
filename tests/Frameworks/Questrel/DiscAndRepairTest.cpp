/*
 * Checks DVD path helpers, picture geometry and the repair of damaged VOB files. The path tests
 * work on tiny files in a made-up disc folder, while the repair tests spoil a copy of a fixture
 * VOB and run real repairs on it. A repair is created, given its delegate, started and then waited
 * for, and only after that are its state, its output and the recorded calls read. Both repair
 * tests also look for temporary files left behind.
 */
#include "QuestrelFixtures.h"

#include "Questrel/QVMediaFileInfo.h"
#include "Questrel/QVMediaRepair.h"
#include "Questrel/QVMediaRepairDelegate.h"
#include "Questrel/QuestrelDisc.h"
#include "Questrel/QuestrelGeometry.h"

#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QPainter>

#include <gtest/gtest.h>

#include <mutex>

TEST(QuestrelDisc, CorrespondingIfoFiles)
{
    const QString dir = TestHome::path() + QStringLiteral("/DISC/VIDEO_TS");
    for (const char* name : {"VIDEO_TS.IFO", "VIDEO_TS.VOB", "VTS_01_0.IFO", "VTS_01_1.VOB", "vts_02_0.ifo",
                             "vts_02_3.vob", "VTS_03_1.VOB", "clip.vob"}) {
        TestHome::writeFile(dir + QLatin1Char('/') + QLatin1String(name), "x");
    }
    // The file asked about need not exist: VTS_01_0.BUP was never written, yet its IFO is found
    // from the name. The IFO itself must exist, and the folder holds none for VTS_03. Lower-case
    // names get a lower-case answer.
    const struct {
        const char* file;
        const char* ifo;
    } cases[] = {
        {"VTS_01_1.VOB", "VTS_01_0.IFO"},
        {"VIDEO_TS.VOB", "VIDEO_TS.IFO"},
        {"vts_02_3.vob", "vts_02_0.ifo"},
        {"VTS_01_0.BUP", "VTS_01_0.IFO"},
        {"VTS_03_1.VOB", ""},
        {"clip.vob", ""},
    };
    for (const auto& c : cases) {
        const QString expected = *c.ifo ? dir + QLatin1Char('/') + QLatin1String(c.ifo) : QString();
        EXPECT_EQ(GetCorrespondingIfoFile(dir + QLatin1Char('/') + QLatin1String(c.file)), expected) << c.file;
    }
    // This is the folder that holds VIDEO_TS. It counts as a root too, and the answer comes back
    // with the ".." resolved.
    EXPECT_EQ(DVDRootForPath(dir + QStringLiteral("/..")), QDir::cleanPath(dir + QStringLiteral("/..")));
    EXPECT_EQ(DVDRootForPath(dir), dir);
    EXPECT_EQ(DVDRootForPath(dir + QStringLiteral("/VTS_01_0.IFO")), dir);
    // An IFO inside VIDEO_TS leads to the root, but a VOB beside it does not.
    EXPECT_TRUE(DVDRootForPath(dir + QStringLiteral("/VTS_01_1.VOB")).isEmpty());
    EXPECT_TRUE(DVDRootForPath(TestHome::path()).isEmpty());

    // Added with a trailing slash and asked for without one, so both spellings must count as the
    // same disc.
    AddDVDNeedTobeAuthorized(QStringLiteral("/media/disc/"));
    EXPECT_TRUE(IsDVDNeedTobeAuthorized(QStringLiteral("/media/disc")));
    RemoveDVDNeedTobeAuthorized(QStringLiteral("/media/disc"));
    EXPECT_FALSE(IsDVDNeedTobeAuthorized(QStringLiteral("/media/disc")));
}

TEST(QuestrelGeometry, RatiosAndResolutions)
{
    EXPECT_DOUBLE_EQ(getRectRatio(tagRECT{0, 0, 1920, 1080}), 1920.0 / 1080.0);
    // The last two numbers are the right and bottom edges, not a size: left and right are both 10,
    // so the width is 0. The empty rectangle below has no height either and must give 0 instead of
    // a division by zero.
    EXPECT_DOUBLE_EQ(getRectRatio(tagRECT{10, 10, 10, 50}), 0.0);
    EXPECT_DOUBLE_EQ(getRectRatio(tagRECT{}), 0.0);
    // At 4:3 a height of 1080 allows a width of 1080 * 4 / 3 = 1440. At 16:9 a width of 1440
    // allows a height of 1440 * 9 / 16 = 810. Odd sizes go down to even ones, but never below 2.
    const struct {
        int32_t w, h;
        double ratio;
        int32_t ew, eh;
    } cases[] = {
        {1920, 1080, 4.0 / 3.0, 1440, 1080}, // too wide: the width shrinks
        {1440, 1080, 16.0 / 9.0, 1440, 810}, // too tall: the height shrinks
        {721, 481, 0.0, 720, 480},           // no ratio: only even
        {1, 1, 1.0, 2, 2},
        {0, 0, 1.5, 2, 2},
    };
    for (const auto& c : cases) {
        // adjustResolution changes its arguments in place, so it works on copies and the messages
        // can still show the input.
        int32_t w = c.w;
        int32_t h = c.h;
        adjustResolution(w, h, c.ratio);
        EXPECT_EQ(w, c.ew) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.eh) << c.w << "x" << c.h;
    }

    QImage canvas(200, 100, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    QImage red(50, 50, QImage::Format_RGB32);
    red.fill(Qt::red);
    {
        // The inner block ends the painter before the canvas is read back.
        QPainter painter(&canvas);
        drawAsCenterInRect(painter, red, QRectF(0, 0, 200, 100));
    }
    EXPECT_EQ(canvas.pixel(100, 50), qRgb(255, 0, 0));
    EXPECT_EQ(canvas.pixel(40, 50), qRgb(0, 0, 0)); // square: 100×100 from x 50 to 150
    EXPECT_EQ(canvas.pixel(160, 50), qRgb(0, 0, 0));
    EXPECT_EQ(canvas.pixel(140, 50), qRgb(255, 0, 0));
}

namespace {

// Records the order of a repair's callbacks and can stop the repair from inside the first one. The
// lock covers callbacks that arrive on another thread. The tests read the calls without it, which
// is sound only after waitUntilDone.
class RepairListener : public QVMediaRepairDelegate {
public:
    std::mutex mutex;
    QStringList calls;
    bool stopAtBegin = false;
    void mediaRepairDidBegin(QVMediaRepair* repair) override
    {
        add(QStringLiteral("begin"));
        if (stopAtBegin) {
            // The lock was released when add returned, so stopRepair runs without it.
            repair->stopRepair();
        }
    }
    void mediaRepairDidUpdateProgress(QVMediaRepair*) override { add(QStringLiteral("progress")); }
    void mediaRepairDidFinished(QVMediaRepair*) override { add(QStringLiteral("finished")); }
    void add(const QString& call)
    {
        std::lock_guard lock(mutex);
        // Repeats in a row are kept once, because the number of progress calls is not fixed:
        // begin, progress, progress, finished is stored as three entries.
        if (calls.isEmpty() || calls.last() != call) {
            calls << call;
        }
    }
};

// Returns an empty path if the fixture can't be read, which callers must check before they start a
// repair.
QString damagedVob()
{
    const QString folder = QuestrelFixtures::dvdFolder();
    QFile source(folder + QStringLiteral("/VIDEO_TS/VTS_01_1.VOB"));
    if (!source.open(QIODevice::ReadOnly)) {
        return {};
    }
    QByteArray bytes = source.readAll();
    // Garbage over a stretch in the middle and a cut end.
    for (qsizetype i = bytes.size() / 3; i < bytes.size() / 3 + 20000; ++i) {
        bytes[i] = char((i * 131) & 0xff);
    }
    bytes.chop(3000);
    const QString path = TestHome::path() + QStringLiteral("/damaged.vob");
    TestHome::writeFile(path, bytes);
    return path;
}

// Temporary files a repair left in the test's home.
QStringList leftovers()
{
    // The names start with a dot, so they are listed only with QDir::Hidden. The link
    // "repaired.vob.part" that a test makes itself has no leading dot and is not counted.
    return QDir(TestHome::path()).entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

TEST(QVMediaRepair, RepairsADamagedVobWithProgress)
{
    EXPECT_EQ(QVMediaRepair::allowedFileTypes(), (QStringList{QStringLiteral("vob"), QStringLiteral("vro")}));
    const QString src = damagedVob();
    ASSERT_FALSE(src.isEmpty());
    const QString dst = TestHome::path() + QStringLiteral("/repaired.vob");
    // The output path is already taken, so the repair has to replace the old file.
    TestHome::writeFile(dst, "an older output");
    // Another user's link at the name a repair once wrote to: never followed.
    const QString victim = TestHome::path() + QStringLiteral("/victim.txt");
    TestHome::writeFile(victim, "not to be touched");
    ASSERT_TRUE(QFile::link(victim, dst + QStringLiteral(".part")));
    const auto repair = QVMediaRepair::mediaRepairWithSrcFilePath(src, dst);
    RepairListener listener;
    repair->setDelegate(&listener);
    EXPECT_EQ(repair->state(), kMediaRepairStateNotStarted);
    repair->startRepair();
    repair->waitUntilDone();
    EXPECT_EQ(repair->state(), kMediaRepairStateOK) << qPrintable(repair->errorText());
    // Progress counts in percent, not from 0 to 1.
    EXPECT_DOUBLE_EQ(repair->repairProgress(), 100.0);
    EXPECT_EQ(listener.calls,
              (QStringList{QStringLiteral("begin"), QStringLiteral("progress"), QStringLiteral("finished")}));
    const auto info = QVMediaFileInfo::create(dst);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->programInfos()[0]->videoStreamInfos.count(), 1u);
    EXPECT_EQ(info->programInfos()[0]->audioStreamInfos.count(), 1u);
    // The damage may cost some of the picture and sound, so only a lower limit on the length is
    // checked.
    EXPECT_GT(info->programInfos()[0]->mediaLength, 1.5);
    // The output must be a file of its own. The victim's text is read back below to show that
    // nothing was written through the link.
    EXPECT_TRUE(QFileInfo(dst).isFile() && !QFileInfo(dst).isSymLink());
    QFile untouched(victim);
    ASSERT_TRUE(untouched.open(QIODevice::ReadOnly));
    EXPECT_EQ(untouched.readAll(), QByteArray("not to be touched"));
    EXPECT_TRUE(leftovers().isEmpty()) << qPrintable(leftovers().join(' '));
}

TEST(QVMediaRepair, StoppedOrFailedRepairsLeaveNoOutput)
{
    const QString src = damagedVob();
    ASSERT_FALSE(src.isEmpty());
    const QString dst = TestHome::path() + QStringLiteral("/stopped.vob");
    const auto stopped = QVMediaRepair::mediaRepairWithSrcFilePath(src, dst);
    RepairListener listener;
    // Stopping inside the begin callback makes the moment of the stop certain, which a stop from
    // the test's thread would not.
    listener.stopAtBegin = true;
    stopped->setDelegate(&listener);
    stopped->startRepair();
    stopped->waitUntilDone();
    EXPECT_EQ(stopped->state(), kMediaRepairStateStopped);
    EXPECT_FALSE(QFile::exists(dst));
    EXPECT_TRUE(leftovers().isEmpty()) << qPrintable(leftovers().join(' '));

    const QString junk = TestHome::path() + QStringLiteral("/junk.vob");
    // The same byte throughout, so there is no MPEG start code to find.
    TestHome::writeFile(junk, QByteArray(10000, '\x42'));
    // Three ways to fail: a file without usable content, a missing file, and an output path equal
    // to the source. Each must end in the failed state with an error text.
    for (const QString& bad : {junk, TestHome::path() + QStringLiteral("/none.vob"), src}) {
        const QString out = bad == src ? src : dst; // a source that would replace itself
        const auto failed = QVMediaRepair::mediaRepairWithSrcFilePath(bad, out);
        failed->startRepair();
        failed->waitUntilDone();
        EXPECT_EQ(failed->state(), kMediaRepairStateFailed) << qPrintable(bad);
        EXPECT_FALSE(failed->errorText().isEmpty());
    }
    // Neither the stopped repair nor the failed ones may have created this file.
    EXPECT_FALSE(QFile::exists(dst));
}
