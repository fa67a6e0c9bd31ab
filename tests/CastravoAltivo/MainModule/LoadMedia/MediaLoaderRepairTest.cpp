/*
 * Follows damaged VOB files through repair: where the repaired copies live, when a copy is reused,
 * when it is deleted, and what a cancelled batch loads. A sheet swaps each source for its valid
 * copy, repairs the rest and then hands the resulting list to the loader. The copies sit in a
 * cache folder on disk that all sheets share, so tests that need a fresh repair delete earlier
 * copies first. Two tests repair for real; the cancel test installs its own repairer.
 */
#include "LoadMediaTestSupport.h"
#include "QuestrelFixtures.h"

#include "BasicModule/MessageBox/MGMessageBox.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/MGProgressIndicator.h"
#include "Platform/AppPaths.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVMediaLoader.h"

#include <QDateTime>
#include <QDialog>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <mutex>

namespace {

// Copies of the test disc's first title with garbage in the middle and a cut end.
QStringList damagedVobs(const QString& folderName, int count)
{
    // If the disc title can't be opened the list is empty, which the callers catch by checking its
    // size before indexing it.
    QFile source(QuestrelFixtures::dvdFolder() + QStringLiteral("/VIDEO_TS/VTS_01_1.VOB"));
    if (!source.open(QIODevice::ReadOnly)) {
        return {};
    }
    QByteArray bytes = source.readAll();
    // Overwrites 20000 bytes from one third of the way in, so the title must have at least 30000
    // bytes. The pattern depends only on the index, so each run damages the file in the same way.
    for (qsizetype i = bytes.size() / 3; i < bytes.size() / 3 + 20000; ++i) {
        bytes[i] = char((i * 131) & 0xff);
    }
    bytes.chop(3000);
    const QString folder = freshFolder(folderName);
    QStringList out;
    for (int i = 0; i < count; ++i) {
        out << touch(folder + QStringLiteral("/part%1.vob").arg(i), bytes);
    }
    return out;
}

} // namespace

TEST(MediaLoaderRepair, ProgressOfABatchOfThree)
{
    for (double p : {0.0, 30.0, 100.0}) {
        // Each file of three fills a third of the bar, on top of a whole-number base of 0, 33 or
        // 66. A file at 30 percent shows 10, 43 or 76.
        EXPECT_DOUBLE_EQ(MediaLoaderCtr::repairProgressValue(p, 3, 0), p / 3);
        EXPECT_DOUBLE_EQ(MediaLoaderCtr::repairProgressValue(p, 3, 33), 33 + p / 3);
        EXPECT_DOUBLE_EQ(MediaLoaderCtr::repairProgressValue(p, 3, 66), 66 + p / 3);
        // A count of 0 must not be divided by: the value passes through and the base of 50 is
        // ignored.
        EXPECT_DOUBLE_EQ(MediaLoaderCtr::repairProgressValue(p, 0, 50), p);
    }
}

TEST(MediaLoaderRepair, CopiesLiveInThePrivateCacheAndAreReused)
{
    const QStringList sources = damagedVobs(QStringLiteral("reuse"), 2);
    ASSERT_EQ(sources.size(), 2);
    const QString repairFolder = MediaLoaderCtr::getTmpVOBRepairPath();
    EXPECT_EQ(repairFolder, AppPaths::cacheDir() + QStringLiteral("/VOBRepair"));
    // None of the three permission bits may be set, so the masked result has to be empty.
    EXPECT_EQ(QFileInfo(repairFolder).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
    const QString copy0 = MediaLoaderCtr::getRepairVOBPath(sources[0]);
    // The source's whole path is appended to the folder, which keeps files of the same name from
    // different folders apart.
    EXPECT_EQ(copy0, repairFolder + sources[0]);
    // A whole copy of the unchanged source is reused; an empty one is removed and repaired again.
    touch(copy0, "a whole earlier copy");
    // This copy was written by hand, so its link to the source has to be recorded by hand as well.
    ASSERT_TRUE(MediaLoaderCtr::recordRepairSource(sources[0], copy0));
    const QString copy1 = MediaLoaderCtr::getRepairVOBPath(sources[1]);
    touch(copy1, QByteArray());
    QStringList paths = sources;
    // The answer lists the indexes that still need repair. The list itself is changed in place:
    // entry 0 now names its copy, while entry 1 keeps its source.
    EXPECT_EQ(MediaLoaderCtr::replaceRepairedMediaFiles(paths), QList<int>{1});
    EXPECT_EQ(paths, (QStringList{copy0, sources[1]}));
    EXPECT_FALSE(QFileInfo::exists(copy1));

    // Through the sheet: no repair sheet when every file has its copy.
    QStringList both{sources[0]};
    MediaLoaderCtr sheet;
    RecordingSheetDelegate delegate;
    sheet.setDelegate(&delegate);
    QSignalSpy repairs(&sheet, &MediaLoaderCtr::repairFileStarted);
    QWidget parent;
    sheet.runSheetForWindow(&parent, 0, both);
    EXPECT_FALSE(sheet.isRepairing());
    ASSERT_TRUE(delegate.waitForEnd());
    // The copy holds plain text, so what matters here is the path that reaches the loader, not
    // whether it plays.
    EXPECT_EQ(delegate.startedFiles, QStringList{copy0});
    EXPECT_TRUE(repairs.isEmpty());
    for (MGMessageBox* box : parent.findChildren<MGMessageBox*>()) {
        delete box;
    }

    // The damaged second file is repaired for real, then loaded from its copy.
    MediaLoaderCtr second;
    RecordingSheetDelegate repaired;
    second.setDelegate(&repaired);
    second.runSheetForWindow(&parent, 0, QStringList{sources[1]});
    // Index 1 has no copy any more, so this sheet starts repairing at once, unlike the one above.
    EXPECT_TRUE(second.isRepairing());
    ASSERT_TRUE(repaired.waitForEnd());
    EXPECT_EQ(repaired.startedFiles, QStringList{copy1});
    EXPECT_GT(QFileInfo(copy1).size(), 0);
    ASSERT_EQ(repaired.items().size(), 1);
    // A length above 1.5 s shows that the repaired copy is readable media, not just a file that is
    // not empty.
    EXPECT_GT(repaired.items()[0]->length(), 1.5);
}

TEST(MediaLoaderRepair, ACopyServesOnlyTheSourceItWasMadeOfAndGoesWhenUnused)
{
    const QStringList sources = damagedVobs(QStringLiteral("stale"), 1);
    ASSERT_EQ(sources.size(), 1);
    const QString source = sources[0];
    const QString copy = MediaLoaderCtr::getRepairVOBPath(source);
    // A copy left by an earlier run could be reused, and then no repair would take place.
    QFile::remove(copy);

    // The first repair is real and notes its source.
    QWidget parent;
    // Declared outside the block so that the loaded item outlives its sheet.
    std::shared_ptr<IM_MediaItem> first;
    {
        MediaLoaderCtr sheet;
        RecordingSheetDelegate delegate;
        sheet.setDelegate(&delegate);
        sheet.runSheetForWindow(&parent, 0, QStringList{source});
        ASSERT_TRUE(delegate.waitForEnd());
        ASSERT_EQ(delegate.items().size(), 1);
        first = delegate.items()[0];
        EXPECT_EQ(first->mediaPath(), copy);
    }
    QStringList unchanged{source};
    EXPECT_TRUE(MediaLoaderCtr::replaceRepairedMediaFiles(unchanged).isEmpty());
    EXPECT_EQ(unchanged, QStringList{copy});

    // Another disc's file at the same path (another size, another time) is not served the copy.
    const QByteArray other = QByteArray(4096, 'o');
    touch(source, other);
    {
        // The time is set after the new content is written, because writing would move it to the
        // present again.
        QFile changedFile(source);
        ASSERT_TRUE(changedFile.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            changedFile.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    QStringList changed{source};
    EXPECT_EQ(MediaLoaderCtr::replaceRepairedMediaFiles(changed), QList<int>{0});
    EXPECT_EQ(changed, QStringList{source});
    EXPECT_FALSE(QFileInfo::exists(copy)) << "the stale copy is removed";

    // At quit only copies no live item uses go; at start those older than 30 days.
    const QString used = touch(MediaLoaderCtr::getRepairVOBPath(source), "in use");
    const QString unused = touch(MediaLoaderCtr::getRepairVOBPath(source + QStringLiteral(".b.vob")), "unused");
    auto user = std::make_shared<IM_MediaItem>();
    user->setMediaPath(used);
    // Registers the item as a user of its copy without keeping the item alive, as the removal
    // after the reset shows.
    MediaLoaderCtr::noteRepairCopiesInUse({user});
    MediaLoaderCtr::removeUnusedRepairCopies();
    EXPECT_TRUE(QFileInfo::exists(used));
    EXPECT_FALSE(QFileInfo::exists(unused));
    user.reset();
    // This item names the same copy path as user, so both must go before the copy counts as
    // unused.
    first.reset();
    const QString old = touch(MediaLoaderCtr::getRepairVOBPath(source + QStringLiteral(".old.vob")), "old");
    {
        QFile oldFile(old);
        ASSERT_TRUE(oldFile.open(QIODevice::ReadWrite));
        ASSERT_TRUE(oldFile.setFileTime(QDateTime::currentDateTime().addDays(-31), QFileDevice::FileModificationTime));
    }
    // Age alone decides here: the copy dated 31 days back goes, while the fresh one stays although
    // no item uses it now.
    MediaLoaderCtr::removeRepairCopiesOlderThan(30);
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_TRUE(QFileInfo::exists(used));
    MediaLoaderCtr::removeUnusedRepairCopies();
    EXPECT_FALSE(QFileInfo::exists(used));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(used).absolutePath())) << "emptied folders go too";
}

TEST(MediaLoaderRepair, CancelDuringTheSecondOfThree)
{
    const QStringList sources = damagedVobs(QStringLiteral("cancel"), 3);
    ASSERT_EQ(sources.size(), 3);
    for (const QString& source : sources) {
        // Leftover copies would be swapped in and shorten the batch of three.
        QFile::remove(MediaLoaderCtr::getRepairVOBPath(source));
    }
    // The repairer below blocks until it is told to stop while the test goes on clicking, so the
    // list is shared between threads and needs the lock.
    std::mutex mutex;
    QStringList repairedSources;
    MediaLoaderCtr::setVOBRepairer([&](const QString& src, const QString& dst,
                                       const std::function<void(double)>& progress, const std::atomic<bool>& stop) {
        {
            std::lock_guard lock(mutex);
            repairedSources << src;
        }
        if (src != sources[1]) {
            TestHome::writeFile(dst, "repaired");
            progress(100);
            return true;
        }
        progress(50);
        // Holds the second file at 50 percent until Cancel sets the flag; false then reports that
        // no copy was made.
        while (!stop) {
            QThread::msleep(5);
        }
        return false;
    });
    {
        QWidget parent;
        parent.show();
        MediaLoaderCtr sheet;
        RecordingSheetDelegate delegate;
        sheet.setDelegate(&delegate);
        // Attached before the run so that the signal for the first file can't be missed.
        QSignalSpy started(&sheet, &MediaLoaderCtr::repairFileStarted);
        sheet.runSheetForWindow(&parent, 0, sources);
        ASSERT_TRUE(TestWait::until([&] { return started.size() == 2; }));
        ASSERT_TRUE(sheet.window()->isVisible());
        // Half of the second file: 33 + 50 / 3.
        ASSERT_TRUE(TestWait::until([&] { return sheet.progressIndicator()->doubleValue() > 40; }));
        EXPECT_NEAR(sheet.progressIndicator()->doubleValue(), 33 + 50.0 / 3, 0.01);
        QTest::mouseClick(sheet.cancelButton(), Qt::LeftButton);
        ASSERT_TRUE(delegate.waitForEnd());
        // Cancelling stops the repairs but not the load: the finished copy is used for the first
        // file and the damaged sources for the other two.
        EXPECT_EQ(delegate.startedFiles,
                  (QStringList{MediaLoaderCtr::getRepairVOBPath(sources[0]), sources[1], sources[2]}));
        std::lock_guard lock(mutex);
        // The third source never reached the repairer.
        EXPECT_EQ(repairedSources, (QStringList{sources[0], sources[1]}));
        for (MGMessageBox* box : parent.findChildren<MGMessageBox*>()) {
            delete box;
        }
    }
    // The repairer refers to local variables of this test, so it must be taken out before they go.
    MediaLoaderCtr::setVOBRepairer({});
}
