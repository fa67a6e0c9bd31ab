/*
 * Drives the shared QVMediaLoader through whole runs and checks the messages it sends, the lists
 * it hands over at the end and its state in between. A run starts with loadFiles or loadDVD, which
 * return at once; the delegate is then called back while waitForEnd turns the event loop, and the
 * final message carries the info the tests examine. The loader takes one run at a time, so each
 * test waits for the end before it starts another or leaves its delegate behind. A delegate serves
 * one run only, because its counters are not reset.
 */
#include "QuestrelFixtures.h"

#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVMediaLoader.h"
#include "Questrel/QVMediaLoaderDelegate.h"

#include "support/MediaFixtures.h"
#include "support/TestHome.h"
#include "support/TestWait.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace {

// Records every message with the thread it came on.
class RecordingDelegate : public QVMediaLoaderDelegate {
public:
    // Short text notes in the order of arrival, so a test can compare the whole course of a run
    // with one list.
    QStringList calls;
    // Once set it stays set, so a single message from a wrong thread is still visible after the
    // run.
    bool offGuiThread = false;
    // waitForEnd() stops on the first end, and the tests compare the count with 1 to catch a
    // second one.
    int ends = 0;
    QVLoadingInfo endInfo;
    QStringList failedFiles;
    // Returning the file unchanged loads it as it is; returning an empty string skips it.
    std::function<QString(const QString&)> loadPath = [](const QString& file) { return file; };
    std::function<QString(const QString&)> name = [](const QString&) { return QString(); };
    // Runs inside the loader's message, which lets a test cancel in the middle of a run.
    std::function<void()> onStartLoadFile;
    // Left unset, the items pass through unchanged. An empty list as the answer drops the file's
    // items.
    std::function<QList<std::shared_ptr<IM_MediaItem>>(const QList<std::shared_ptr<IM_MediaItem>>&)> filter;
    // With false, a disc gives only its main title instead of one item for each title.
    bool analyse = true;

    void note(const QString& call)
    {
        calls << call;
        // The application object lives on the GUI thread, so its thread is what the current one is
        // compared with.
        offGuiThread = offGuiThread || QThread::currentThread() != QCoreApplication::instance()->thread();
    }
    void mediaLoaderDidStartLoad(QVMediaLoader*, const QVLoadingInfo& info) override
    {
        note(QStringLiteral("start %1").arg(info.allLoadFilesCount));
    }
    void mediaLoaderDidStartAnalysisDVD(QVMediaLoader*, const QVLoadingInfo&) override { note(QStringLiteral("dvd")); }
    void mediaLoaderDidStartLoadFile(QVMediaLoader*, const QVLoadingInfo& info) override
    {
        note(QStringLiteral("file ") + QFileInfo(info.currentFile).fileName());
        if (onStartLoadFile) {
            onStartLoadFile();
        }
    }
    QString mediaLoaderLoadPathForFile(QVMediaLoader*, const QString& file, const QVLoadingInfo&) override
    {
        note(QStringLiteral("path?"));
        return loadPath(file);
    }
    QString mediaLoaderMediaNameForFile(QVMediaLoader*, const QString& file, const QVLoadingInfo&) override
    {
        note(QStringLiteral("name?"));
        return name(file);
    }
    void mediaLoaderIsLoadingFailedForFile(QVMediaLoader*, const QString& file,
                                           const QList<std::shared_ptr<IM_MediaItem>>&) override
    {
        note(QStringLiteral("failed ") + QFileInfo(file).fileName());
        failedFiles << file;
    }
    QList<std::shared_ptr<IM_MediaItem>>
    mediaLoaderItemsShouldLoadFromItems(QVMediaLoader*, const QList<std::shared_ptr<IM_MediaItem>>& items,
                                        const QVLoadingInfo&) override
    {
        note(QStringLiteral("filter"));
        return filter ? filter(items) : items;
    }
    bool mediaLoaderShouldAnalysisWhenLoadDVD(QVMediaLoader*) override { return analyse; }
    void mediaLoaderDidEndLoad(QVMediaLoader* loader, const QVLoadingInfo& info) override
    {
        note(QStringLiteral("end"));
        ++ends;
        endInfo = info;
        // The loader must already be idle when it sends its last message, or a new run could not
        // be started from inside it.
        EXPECT_EQ(loader->mediaLoadState(), 0);
    }
};

// False means the time ran out before the end came. A delegate that has already ended passes the
// loop at once, so it cannot be used to wait for a second run.
bool waitForEnd(RecordingDelegate& delegate, int timeoutMs = 60000)
{
    // A real event loop answers the loader's questions as soon as they are asked.
    QDeadlineTimer deadline(timeoutMs);
    while (delegate.ends == 0 && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    // Nothing more may follow the end.
    TestWait::until([] { return false; }, 100);
    return delegate.ends > 0;
}

QString hostileFile()
{
    const QString path = TestHome::path() + QStringLiteral("/hostile.mp4");
    // The literal is split because f is a hex digit and "\x18f" would be read as one escape. The
    // length 12 is given because the text begins with zero bytes, where a plain C string would
    // end. The result looks like the start of an MP4, a box of 0x18 = 24 bytes with the type ftyp,
    // and then turns into nonsense.
    QByteArray bytes("\x00\x00\x00\x18"
                     "ftypisom",
                     12);
    bytes += QByteArray(4000, '\xff');
    TestHome::writeFile(path, bytes);
    return path;
}

} // namespace

// Places a broken file between two good ones to show that it neither stops the run nor changes the
// order of the others.
TEST(QVMediaLoader, AHostileFileFailsAloneAndTheOrderHolds)
{
    const QString good1 = MediaFixtures::videoWithAudio();
    const QString good2 = MediaFixtures::audioOnly();
    ASSERT_FALSE(good1.isEmpty());
    ASSERT_FALSE(good2.isEmpty());
    const QString bad = hostileFile();
    RecordingDelegate delegate;
    // Only the second good file gets a name of its own; it comes back below as the item's
    // dstTitle().
    delegate.name = [&](const QString& file) { return file == good2 ? QStringLiteral("Named") : QString(); };
    QVMediaLoader& loader = QVMediaLoader::defaultMediaLoader();
    ASSERT_TRUE(loader.loadFiles({good1, bad, good2}, 0, &delegate));
    // loadFiles() has only started the run at this point, and the state stays 1 until the end. The
    // refused second call must leave the first run untouched.
    EXPECT_EQ(loader.mediaLoadState(), 1);
    EXPECT_FALSE(loader.loadFiles({good1}, 0, &delegate)); // busy: refused
    ASSERT_TRUE(waitForEnd(delegate));
    EXPECT_FALSE(delegate.offGuiThread);
    EXPECT_EQ(delegate.ends, 1);
    const QString n1 = QFileInfo(good1).fileName();
    const QString n2 = QFileInfo(good2).fileName();
    // For each file the loader asks for the path, then the name, then announces the file, and
    // closes with either the filter question or the failure. The next file begins only after that.
    EXPECT_EQ(delegate.calls,
              (QStringList{QStringLiteral("start 3"), QStringLiteral("path?"), QStringLiteral("name?"),
                           QStringLiteral("file ") + n1, QStringLiteral("filter"), QStringLiteral("path?"),
                           QStringLiteral("name?"), QStringLiteral("file hostile.mp4"),
                           QStringLiteral("failed hostile.mp4"), QStringLiteral("path?"), QStringLiteral("name?"),
                           QStringLiteral("file ") + n2, QStringLiteral("filter"), QStringLiteral("end")}));
    ASSERT_EQ(delegate.endInfo.loadedItems.size(), 2);
    EXPECT_EQ(delegate.endInfo.loadedItems[0]->mediaPath(), good1);
    EXPECT_TRUE(delegate.endInfo.loadedItems[0]->hasVideo());
    EXPECT_EQ(delegate.endInfo.loadedItems[1]->dstTitle(), QStringLiteral("Named"));
    EXPECT_FALSE(delegate.endInfo.isCancel);
    // Counts the files dealt with, the failed one included, so it is 3 although only two items
    // were loaded.
    EXPECT_EQ(delegate.endInfo.loadedFileCount, 3);
    // The same results are offered as a map under the kLoader keys, and they have to agree with
    // the fields checked above.
    const QVariantMap user = delegate.endInfo.userInfo();
    ASSERT_EQ(user.value(kLoaderFailLoadFilesKey).toList().size(), 1);
    const QVariantMap failed = user.value(kLoaderFailLoadFilesKey).toList()[0].toMap();
    EXPECT_EQ(failed.value(kLoaderFailPathKey).toString(), bad);
    EXPECT_EQ(failed.value(kLoaderFailErrorTypeKey).toInt(), kLoaderErrorOther);
    EXPECT_FALSE(failed.value(kLoaderFailErrorKey).toString().isEmpty());
    EXPECT_EQ(user.value(kLoaderLoadedItemsKey).toList().size(), 2);
    EXPECT_EQ(user.value(kLoaderAllLoadFilesCountKey).toInt(), 3);
    EXPECT_EQ(loader.mediaLoadState(), 0);
}

// A file whose name is not UTF-8 is left out of Qt's folder listings; the loader lists it among
// the failed files with a sentence, instead of dropping it without a word.
TEST(QVMediaLoader, AFileWhoseNameCannotBeReadIsReported)
{
    const QString folder = TestHome::path() + QStringLiteral("/latin1-names");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(MediaFixtures::videoWithAudio(), folder + QStringLiteral("/plain.mp4")));
    QFile source(MediaFixtures::videoWithAudio());
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    // The byte e9 on its own is not valid UTF-8, and a QString could not carry it back to the file
    // system. The path is therefore kept as raw bytes and the file is made with POSIX calls.
    const QByteArray latin1 = QFile::encodeName(folder) + "/caf\xe9.mp4"; // "café" in Latin-1
    // O_EXCL refuses a name that already exists, so a leftover file would fail here. The unlink at
    // the end of the test clears it away.
    const int fd = ::open(latin1.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    ::close(fd);

    RecordingDelegate delegate;
    QVMediaLoader& loader = QVMediaLoader::defaultMediaLoader();
    ASSERT_TRUE(loader.loadFiles({folder}, 0, &delegate));
    ASSERT_TRUE(waitForEnd(delegate));
    // The unreadable name counts as one of the files to load, so the totals still add up: one
    // loaded and one failed.
    EXPECT_EQ(delegate.endInfo.allLoadFilesCount, 2);
    ASSERT_EQ(delegate.endInfo.loadedItems.size(), 1);
    EXPECT_EQ(delegate.endInfo.loadedItems[0]->mediaPath(), folder + QStringLiteral("/plain.mp4"));
    ASSERT_EQ(delegate.endInfo.failedFiles.size(), 1);
    const QVariantMap failed = delegate.endInfo.failedFiles[0].toMap();
    // The bad byte is shown as the replacement character U+FFFD, which is ef bf bd in UTF-8.
    EXPECT_EQ(failed.value(kLoaderFailNameKey).toString(), QString::fromUtf8("caf\xef\xbf\xbd.mp4"));
    EXPECT_EQ(failed.value(kLoaderFailErrorTypeKey).toInt(), kLoaderErrorOther);
    EXPECT_TRUE(failed.value(kLoaderFailErrorKey)
                    .toString()
                    .startsWith(QStringLiteral("The name of this file cannot be read")));
    EXPECT_TRUE(delegate.calls.contains(QString::fromUtf8("failed caf\xef\xbf\xbd.mp4")));
    ::unlink(latin1.constData());
}

TEST(QVMediaLoader, SkipsFiltersAndStartsAgainFromTheEnd)
{
    const QString good = MediaFixtures::videoOnly();
    RecordingDelegate delegate;
    delegate.loadPath = [](const QString&) { return QString(); }; // skip everything
    QVMediaLoader& loader = QVMediaLoader::defaultMediaLoader();
    ASSERT_TRUE(loader.loadFiles({good, good}, 1, &delegate));
    ASSERT_TRUE(waitForEnd(delegate));
    // A skipped file is neither loaded nor failed, so both lists stay empty, and the run still
    // ends normally.
    EXPECT_TRUE(delegate.endInfo.loadedItems.isEmpty());
    EXPECT_TRUE(delegate.endInfo.failedFiles.isEmpty());

    // Only lends its filter to the chained delegate below and takes no part in a run itself.
    RecordingDelegate second;
    second.filter = [](const QList<std::shared_ptr<IM_MediaItem>>&) { return QList<std::shared_ptr<IM_MediaItem>>(); };
    RecordingDelegate third;
    // A new run may start from inside the end message.
    struct Chain : RecordingDelegate {
        RecordingDelegate* next = nullptr;
        QString file;
        void mediaLoaderDidEndLoad(QVMediaLoader* loader, const QVLoadingInfo& info) override
        {
            // The base has to come first: it expects the loader to be idle, and after loadFiles()
            // the state would already be 1.
            RecordingDelegate::mediaLoaderDidEndLoad(loader, info);
            EXPECT_TRUE(loader->loadFiles({file}, 0, next));
        }
    } chain;
    chain.next = &third;
    chain.file = good;
    chain.filter = second.filter;
    ASSERT_TRUE(loader.loadFiles({good}, 0, &chain));
    ASSERT_TRUE(waitForEnd(chain));
    EXPECT_TRUE(chain.endInfo.loadedItems.isEmpty());
    // This run was started by the end message of the one before, and its own delegate has no
    // filter, so the item gets through.
    ASSERT_TRUE(waitForEnd(third));
    EXPECT_EQ(third.endInfo.loadedItems.size(), 1);
}

TEST(QVMediaLoader, CancelEndsOnceAndListsWhatWasLeft)
{
    const QString folder = TestHome::path() + QStringLiteral("/many");
    QDir().mkpath(folder);
    const QString good = MediaFixtures::videoOnly();
    for (int i = 0; i < 50; ++i) {
        // Numbers are filled up to three digits, clip000 to clip049, so sorting by name matches
        // counting.
        QFile::copy(good, folder + QStringLiteral("/clip%1.mp4").arg(i, 3, 10, QLatin1Char('0')));
    }
    RecordingDelegate delegate;
    QVMediaLoader& loader = QVMediaLoader::defaultMediaLoader();
    // Cancels from inside the first file's own message, while the loader is at work, and does so
    // again if another file is still announced.
    delegate.onStartLoadFile = [&] { loader.cancelLoads(); };
    ASSERT_TRUE(loader.loadFiles({folder}, 0, &delegate));
    ASSERT_TRUE(waitForEnd(delegate));
    EXPECT_EQ(delegate.ends, 1);
    EXPECT_TRUE(delegate.endInfo.isCancel);
    EXPECT_EQ(delegate.endInfo.allLoadFilesCount, 50);
    // Leaves room for a few files that were already in hand when the cancel came; the rest must be
    // listed as cancelled.
    EXPECT_GT(delegate.endInfo.cancelItems.size(), 40);
    // Each of the 50 files has to end up in one of the three lists, with none lost and none
    // counted twice.
    EXPECT_EQ(delegate.endInfo.loadedItems.size() + delegate.endInfo.cancelItems.size() +
                  delegate.endInfo.failedFiles.size(),
              50);
    EXPECT_EQ(loader.mediaLoadState(), 0);
}

TEST(QVMediaLoader, AFolderOfThousandsOfBrokenFiles)
{
    const QString folder = TestHome::path() + QStringLiteral("/junk");
    QDir().mkpath(folder + QStringLiteral("/deeper"));
    // Odd numbers go into the subfolder and even ones beside it. The content differs from file to
    // file in bytes and length: for i = 3 it is the digits 23757 and three bytes of 01.
    for (int i = 0; i < 2000; ++i) {
        TestHome::writeFile(folder + (i % 2 ? QStringLiteral("/deeper") : QString()) +
                                QStringLiteral("/junk%1.avi").arg(i),
                            QByteArray::number(i * 7919) + QByteArray(i % 5, '\x01'));
    }
    QFile::copy(MediaFixtures::audioOnly(), folder + QStringLiteral("/zz-good.m4a"));
    RecordingDelegate delegate;
    ASSERT_TRUE(QVMediaLoader::defaultMediaLoader().loadFiles({folder}, 1, &delegate));
    ASSERT_TRUE(waitForEnd(delegate, 120000));
    // The 2000 broken files and the good one make 2001, which also shows that the subfolder was
    // searched.
    EXPECT_EQ(delegate.endInfo.allLoadFilesCount, 2001);
    EXPECT_EQ(delegate.endInfo.failedFiles.size(), 2000);
    ASSERT_EQ(delegate.endInfo.loadedItems.size(), 1);
    EXPECT_TRUE(delegate.endInfo.loadedItems[0]->hasAudio());
}

TEST(QVMediaLoader, ItemsCarryTheirRecordingTime)
{
    // The creation time the recorder wrote (MP4 keeps it for the movie and its tracks), else the
    // file's time.
    const QString streamTagged = MediaFixtures::madeWithFfmpeg(
        QStringLiteral("recorded-at.mp4"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc=size=160x120:rate=25:duration=0.4"), QStringLiteral("-metadata"),
         QStringLiteral("creation_time=2021-03-04T05:06:07.000000Z")});
    const QString untagged = MediaFixtures::madeWithFfmpeg(
        QStringLiteral("recorded-untagged.mkv"), {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                                  QStringLiteral("testsrc=size=160x120:rate=25:duration=0.4"),
                                                  QStringLiteral("-fflags"), QStringLiteral("+bitexact")});
    ASSERT_FALSE(streamTagged.isEmpty());
    ASSERT_FALSE(untagged.isEmpty());
    // A date far from the present, so that the time at which the fixture was made cannot pass for
    // it.
    const QDateTime fileTime = QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC);
    {
        // setFileTime() needs an open file. The block closes it again before the loader reads the
        // time.
        QFile file(untagged);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(fileTime, QFileDevice::FileModificationTime));
    }
    RecordingDelegate delegate;
    ASSERT_TRUE(QVMediaLoader::defaultMediaLoader().loadFiles({streamTagged, untagged}, 0, &delegate));
    ASSERT_TRUE(waitForEnd(delegate));
    ASSERT_EQ(delegate.endInfo.loadedItems.size(), 2);
    // Both sides are compared in UTC, so the time zone of the machine does not matter.
    EXPECT_EQ(delegate.endInfo.loadedItems[0]->createAt().toUTC(),
              QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::UTC));
    EXPECT_EQ(delegate.endInfo.loadedItems[1]->createAt().toUTC(), fileTime);
}

TEST(QVMediaLoader, DiscRunsGiveOneItemPerTitle)
{
    const QString folder = QuestrelFixtures::dvdFolder();
    const QString image = QuestrelFixtures::dvdImage();
    ASSERT_FALSE(folder.isEmpty());
    ASSERT_FALSE(image.isEmpty());
    QVMediaLoader& loader = QVMediaLoader::defaultMediaLoader();

    RecordingDelegate dvd;
    ASSERT_TRUE(loader.loadDVD(folder, &dvd));
    ASSERT_TRUE(waitForEnd(dvd));
    EXPECT_TRUE(dvd.endInfo.isDVD);
    EXPECT_EQ(dvd.endInfo.userInfo().value(kLoaderDVDPathKey).toString(), folder);
    EXPECT_TRUE(dvd.calls.contains(QStringLiteral("dvd")));
    ASSERT_EQ(dvd.endInfo.loadedItems.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const auto& item = dvd.endInfo.loadedItems[i];
        EXPECT_TRUE(item->isDVDTitle());
        EXPECT_TRUE(item->hasVideo());
        // Items come in title order: position 0 is title 1 with about 2.0 s, and position 1 is
        // title 2 with about 2.0 - 1 = 1.0 s.
        EXPECT_EQ(item->programInfo()->ID, i + 1);
        EXPECT_NEAR(item->length(), 2.0 - i, 0.3);
    }

    // An image among files, and an IFO file that stands for its folder; only main titles.
    RecordingDelegate mixed;
    mixed.analyse = false;
    ASSERT_TRUE(loader.loadFiles({image, folder + QStringLiteral("/VIDEO_TS/VTS_01_0.IFO")}, 0, &mixed));
    ASSERT_TRUE(waitForEnd(mixed));
    // Two discs with one main title each give two items; taking all titles would give four.
    ASSERT_EQ(mixed.endInfo.loadedItems.size(), 2);
    EXPECT_EQ(mixed.endInfo.loadedItems[0]->programInfo()->ID, 1);
    EXPECT_TRUE(mixed.endInfo.failedFiles.isEmpty());
}

namespace {

// A copy of the test disc whose first packs carry set scrambling bits.
QString scrambledDisc()
{
    const QString source = QuestrelFixtures::dvdFolder() + QStringLiteral("/VIDEO_TS");
    const QString folder = TestHome::path() + QStringLiteral("/SCRAMBLED/VIDEO_TS");
    QDir().mkpath(folder);
    for (const QString& name : QDir(source).entryList(QDir::Files)) {
        QFile::copy(source + QLatin1Char('/') + name, folder + QLatin1Char('/') + name);
    }
    QFile vob(folder + QStringLiteral("/VTS_01_1.VOB"));
    // The empty result tells the caller that the copy could not be opened for change, and the
    // caller asserts on it.
    if (!vob.open(QIODevice::ReadWrite)) {
        return {};
    }
    QByteArray bytes = vob.readAll();
    // A VOB is a row of packs of 2048 bytes. The first 64 at most are marked, and an incomplete
    // pack at the end is left alone.
    for (qsizetype pack = 0; pack + 2048 <= bytes.size() && pack < 64 * 2048; pack += 2048) {
        // The pack header takes 14 bytes, and the low three bits of its last byte give the number
        // of stuffing bytes behind it. With none, the packet starts at pack + 14.
        const qsizetype pes = pack + 14 + (uchar(bytes[pack + 13]) & 7);
        const uchar id = uchar(bytes[pes + 3]);
        // Only video (e0), private stream 1 (bd) and MPEG audio (c0) packets are marked. Others,
        // such as the navigation packets, have no flag byte at this place.
        if (id == 0xe0 || id == 0xbd || id == 0xc0) {
            // Sets one of the two scrambling bits and keeps the others: 0x80 becomes 0x90. The
            // content itself is not scrambled, so the disc can still be read when the test accepts
            // it.
            bytes[pes + 6] = char(uchar(bytes[pes + 6]) | 0x10);
        }
    }
    vob.seek(0);
    vob.write(bytes);
    return TestHome::path() + QStringLiteral("/SCRAMBLED");
}

// Adds the question about protected discs to the recording: answer is what the loader is told, and
// asked counts how often it wanted to know.
class CSSDelegate : public RecordingDelegate {
public:
    bool answer = false;
    int asked = 0;
    bool mediaLoaderShouldLoadFileHasCSSProtectWithLoadingInfo(QVMediaLoader*, const QVLoadingInfo&) override
    {
        ++asked;
        return answer;
    }
};

} // namespace

TEST(QVMediaLoader, AScrambledDiscIsAskedAboutAndNeverHangs)
{
    const QString disc = scrambledDisc();
    ASSERT_FALSE(disc.isEmpty());
    QVMediaLoader& loader = QVMediaLoader::defaultMediaLoader();
    CSSDelegate refuse;
    ASSERT_TRUE(loader.loadDVD(disc, &refuse));
    ASSERT_TRUE(waitForEnd(refuse));
    // The question comes once for the disc, not once for each of its two titles.
    EXPECT_EQ(refuse.asked, 1);
    EXPECT_TRUE(refuse.endInfo.loadedItems.isEmpty());
    ASSERT_EQ(refuse.endInfo.failedFiles.size(), 1);
    // A refusal is the user's own choice, so it is listed as a failure but under the silent type,
    // unlike the broken files above.
    EXPECT_EQ(refuse.endInfo.failedFiles[0].toMap().value(kLoaderFailErrorTypeKey).toInt(), kLoaderErrorSilent);

    CSSDelegate accept;
    accept.answer = true;
    ASSERT_TRUE(loader.loadDVD(disc, &accept));
    ASSERT_TRUE(waitForEnd(accept));
    EXPECT_EQ(accept.asked, 1);
    // After a yes the marked disc gives the same two titles as the unmarked one.
    EXPECT_EQ(accept.endInfo.loadedItems.size(), 2);

    CSSDelegate clean; // the unscrambled disc asks nothing
    ASSERT_TRUE(loader.loadDVD(QuestrelFixtures::dvdFolder(), &clean));
    ASSERT_TRUE(waitForEnd(clean));
    EXPECT_EQ(clean.asked, 0);
}
