// A save that fails leaves the file as it was; links are written at their target; files that
// cannot be read give the codes the editor tells apart.

#include "TagravelTestSupport.h"

#include "Tagravel/MediaMetaManager.h"
#include "support/TestHome.h"
#include "support/TestWait.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace TagravelTestSupport;

namespace {

QByteArray contents(const QString& path)
{
    // A file that cannot be opened reads as empty, so two unreadable files would compare as equal.
    // Use it on paths already known to exist.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lowers the process's file size limit for its life; writes beyond it fail with EFBIG instead of
// raising SIGXFSZ. Permissions would not stop a root test run; this does.
class FileSizeLimit {
public:
    // SIGXFSZ is ignored before the limit drops, since a write past the limit would otherwise end
    // the process by default. Only the soft limit is lowered; the hard one stays as it was, so the
    // destructor can raise the soft limit again without privileges.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

// Returns -2 when no item could be made, -1 when the load succeeded or nothing came within 30
// seconds, and the error's code when reading failed.
int failureCode(const QString& path)
{
    std::shared_ptr<MediaFileItem> item = MediaMetaManager::share().loadMediaItem(path);
    if (!item) {
        return -2;
    }
    RecordingDelegate delegate;
    item->setDelegate(&delegate);
    item->readMetaInfo();
    // A failure shows in lastCode, which starts at -1, and a success shows as the "load" event.
    // Watching both lets an unexpected success end the wait at once instead of running into the
    // timeout.
    TestWait::until([&] { return delegate.lastCode >= 0 || delegate.events.contains(QStringLiteral("load")); }, 30000);
    return delegate.lastCode;
}

} // namespace

TEST(TagravelSafety, AFailingWriteGivesCode4AndLeavesTheFileByteForByte)
{
    struct Case {
        const char* extension;
        bool video;
        QStringList arguments;
        bool failWhileCopying; // else the copy fits and the tags growing past the limit fail
    };
    const QList<Case> cases{
        {"mp3", false, {QStringLiteral("-c:a"), QStringLiteral("libmp3lame")}, true},
        {"mp3", false, {QStringLiteral("-c:a"), QStringLiteral("libmp3lame")}, false},
        {"mp4", true, {}, false},
        {"flac", false, {}, false},
        {"mkv", true, {}, true},
    };
    ASSERT_TRUE(MediaMetaManager::share().startService());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.extension) + (c.failWhileCopying ? " copy" : " tags"));
        QTemporaryDir folder;
        const QString cover = folder.filePath(QStringLiteral("big.png"));
        // The noise holds about 300 * 300 * 3 = 270,000 bytes of random colour that PNG can hardly
        // shrink, far above the 4096 bytes of headroom given below.
        writePicture(cover, {300, 300}, true); // larger than any slack the containers keep
        const QString path = copyOfFixture(folder.path(), c.video, QLatin1String(c.extension), c.arguments);
        ASSERT_FALSE(path.isEmpty());
        std::shared_ptr<MediaFileItem> item = MediaMetaManager::share().loadMediaItem(path);
        RecordingDelegate delegate;
        ASSERT_TRUE(readAndWait(*item, delegate));
        item->metaData()->setTitle(QStringLiteral("Never written"));
        item->metaData()->setArtworkPath(cover);
        // Taken after the read and before the save, so it also gives the size from which the limit
        // is worked out.
        const QByteArray before = contents(path);
        {
            // The limit holds for the whole process, so it covers a save on another thread and
            // must last until the save has ended. For a file of 40,000 bytes, the copy case stops
            // at 20,000, half way through; the tag case allows 44,096, enough for the copy but not
            // for the picture.
            FileSizeLimit limit(c.failWhileCopying ? before.size() / 2 : before.size() + 4096);
            item->saveMetaInfo();
            // The read has left "load" as the last event, so the list is not empty here and the
            // wait cannot end before the save reports. A save that wrongly succeeds also ends it,
            // and the check for code 4 then fails with -1.
            ASSERT_TRUE(TestWait::until([&] { return delegate.lastCode >= 0 || delegate.events.last() == QLatin1String("save"); }, 60000));
        }
        EXPECT_EQ(delegate.lastCode, 4) << qPrintable(delegate.events.join(QLatin1Char(',')));
        EXPECT_TRUE(contents(path) == before);
        // Hidden files are listed too, so a temporary copy left behind under a dotted name would
        // show. The expected list follows the default order by name, with big.png ahead of
        // media.*.
        const QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
        EXPECT_EQ(left, (QStringList{QStringLiteral("big.png"), QFileInfo(path).fileName()}));
    }
}

TEST(TagravelSafety, ALinkIsSavedAtItsTarget)
{
    QTemporaryDir folder;
    const QString target = copyOfFixture(folder.path(), false, QStringLiteral("mp3"), {QStringLiteral("-c:a"), QStringLiteral("libmp3lame")});
    const QString link = folder.filePath(QStringLiteral("link.mp3"));
    ASSERT_TRUE(QFile::link(target, link));
    // Mode 0640 differs from the 0644 a new file gets under the common umask, so a save that
    // replaces the target without carrying its permissions over is noticed below.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    ASSERT_TRUE(MediaMetaManager::share().startService());
    std::shared_ptr<MediaFileItem> item = MediaMetaManager::share().loadMediaItem(link);
    RecordingDelegate delegate;
    ASSERT_TRUE(readAndWait(*item, delegate));
    item->metaData()->setTitle(QStringLiteral("Through the link"));
    ASSERT_TRUE(saveAndWait(*item, delegate));
    // A save that renamed a new file over the link would leave a plain file here and the old title
    // in the target. The checks therefore look at the link itself, at where it points and at the
    // tags in the target.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), QFileInfo(target).absoluteFilePath());
    EXPECT_EQ(formatTags(probe(target)).value(QStringLiteral("title")).toString(), QStringLiteral("Through the link"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    // The mask drops the file type bits from st_mode and keeps the permission, set-id and sticky
    // bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(TagravelSafety, FilesThatCannotBeReadGiveTheirCodes)
{
    QTemporaryDir folder;
    QByteArray noise(64 * 1024, '\0');
    // The fixed seed gives the same 64 KiB in each run, so the result cannot change with luck, as
    // it might if random bytes happened to look like an audio frame.
    QRandomGenerator generator(46);
    for (char& byte : noise) {
        byte = static_cast<char>(generator.generate());
    }
    TestHome::writeFile(folder.filePath(QStringLiteral("noise.mp3")), noise);
    TestHome::writeFile(folder.filePath(QStringLiteral("empty.mp3")), QByteArray());
    TestHome::writeFile(folder.filePath(QStringLiteral("notes.txt")), "text");
    ASSERT_TRUE(MediaMetaManager::share().startService());
    EXPECT_EQ(failureCode(folder.filePath(QStringLiteral("missing.mp3"))), 1);
    EXPECT_EQ(failureCode(folder.filePath(QStringLiteral("noise.mp3"))), 2);
    EXPECT_EQ(failureCode(folder.filePath(QStringLiteral("empty.mp3"))), 2);
    EXPECT_EQ(failureCode(folder.filePath(QStringLiteral("notes.txt"))), 2);
    // A folder and an empty path are refused before there is an item, so no delegate could hear a
    // code. That is why these two check the pointer and do not go through failureCode.
    EXPECT_EQ(MediaMetaManager::share().loadMediaItem(folder.path()), nullptr);
    EXPECT_EQ(MediaMetaManager::share().loadMediaItem(QString()), nullptr);
}
