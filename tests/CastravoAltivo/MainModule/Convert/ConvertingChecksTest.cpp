/*
 * Checks what the convert list verifies and changes before a run: the state of the output folder,
 * the free space on each volume, and titles whose output would hit an existing file, another row
 * or the source. Folders and files are real, while free space comes from the fixture's
 * freeMegabytes and volumes. A refusal shows both as a false result and as a sheet, whose text
 * takeSheetMessage fetches. Several cases depend on the user default kConvertSameAsSourceKey,
 * which sends the output beside the source and is set before the list is asked.
 */
#include "ConvertListTestSupport.h"
#include "ConverterTestSupport.h"
#include "DataModule/Converter/Controller/MediaItemViewCtr.h"
#include "DataModule/Converter/ConverterConstants.h"
#include "DataModule/Converter/Model/External/IM_MediaItem+Extended.h"
#include "Foundation/GlobalDefine/GlobalFunction.h"
#include "Platform/UserDefaults.h"
#include "Questrel/IM_MediaItem.h"
#include "support/MediaFixtures.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace ConvertListTestSupport;

namespace {

void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// Runs `body` as an unprivileged user when the test runs as root, so that permissions count.
template <class Body> bool asUnprivilegedUser(Body body)
{
    // Root passes permission checks whatever the mode bits say, so only a root process has to
    // change its user.
    if (::geteuid() != 0) {
        body();
        return true;
    }
    constexpr uid_t kNobody = 65534;
    // The group changes first, because once the user is no longer root the process may not change
    // its group. The way back runs in the opposite order for the same reason.
    if (::setegid(kNobody) != 0 || ::seteuid(kNobody) != 0) {
        return false;
    }
    body();
    const bool back = ::seteuid(0) == 0 && ::setegid(0) == 0;
    EXPECT_TRUE(back);
    return back;
}

// With copyTo the clip is copied there first, which lets a test place items in chosen folders.
// QFile::copy does not create folders, hence the mkpath.
std::shared_ptr<IM_MediaItem> probedClip(const QString& copyTo = {})
{
    QString path = MediaFixtures::videoWithAudio();
    if (!copyTo.isEmpty()) {
        QDir().mkpath(QFileInfo(copyTo).absolutePath());
        QFile::copy(path, copyTo);
        path = copyTo;
    }
    return ConverterTestSupport::probedWithFormat(path, ConverterTestSupport::kMP4FormatId);
}

} // namespace

TEST(ConvertingChecks, FolderStatusFollowsThePermissions)
{
    // QTemporaryDir gives its folder to the owner alone. The chmod to 0755 lets the other user
    // pass through, since otherwise the folders inside could not be told apart.
    QTemporaryDir root(QStringLiteral("/tmp/folders-XXXXXX"));
    ASSERT_TRUE(root.isValid());
    ::chmod(QFile::encodeName(root.path()).constData(), 0755);
    const struct {
        const char* name;
        int mode; // -1: not made
        int status;
    } cases[] = {{"missing", -1, 0}, {"closed", 0000, 1}, {"readonly", 0555, 2}, {"open", 0777, 3}};
    for (const auto& c : cases) {
        // The mode is set with chmod after the folder is made, because the umask would cut bits
        // from a mode given at creation. "missing" has mode -1 and is left out.
        const QString folder = root.path() + QLatin1Char('/') + QString::fromLatin1(c.name);
        if (c.mode >= 0) {
            QDir().mkpath(folder);
            ::chmod(QFile::encodeName(folder).constData(), mode_t(c.mode));
        }
    }
    // Results are only collected under the other user and compared after the switch back. The
    // start value -1 is none of the expected states 0 to 3, so a slot that was never filled shows
    // up.
    int statuses[4] = {-1, -1, -1, -1};
    if (!asUnprivilegedUser([&] {
            for (int i = 0; i < 4; ++i) {
                statuses[i] = ConvertingViewCtrl::getFoldStatus(root.path() + QLatin1Char('/') +
                                                                QString::fromLatin1(cases[i].name));
            }
        })) {
        GTEST_SKIP() << "cannot take an unprivileged user";
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(statuses[i], cases[i].status) << cases[i].name;
    }
}

TEST(ConvertingChecks, FolderCheckSheetsStopTheRun)
{
    const struct {
        const char* source;
        bool sameAsSource;
        const char* sheet;
    } cases[] = {
        {"/Converted/clip.mp4", false, ""},
        // The folder a repaired VOB came from, which is not there.
        {"/tmp/VOBRepair/no/such/DVD/VIDEO_TS/VTS_01_1.VOB", true,
         "The target directory does not exist, please specify a new directory."},
        // Beside the source inside the repair folder: there.
        {"/VOBRepair/DVD/VIDEO_TS/VTS_01_1.mp4", true, ""},
    };
    for (const auto& c : cases) {
        ListFixture fixture;
        UserDefaults::standard().setBool(c.sameAsSource, kConvertSameAsSourceKey);
        QString source = QString::fromLatin1(c.source);
        // A source under /tmp/ is used as written and not created, which gives the case of the
        // missing folder. The others are moved under the test home and made there.
        if (!source.startsWith(QLatin1String("/tmp/"))) {
            source = TestHome::path() + source;
            touch(source);
        }
        auto item = ConverterTestSupport::itemWithFormat(ConverterTestSupport::kMP4FormatId);
        item->setMediaPath(source);
        fixture.list->addMediaFiles({item});
        // An empty sheet text means that the check must pass, so the result and the message are
        // held to the same column.
        const bool passes = QString::fromLatin1(c.sheet).isEmpty();
        EXPECT_EQ(fixture.list->checkSelectedPathWithItem(*fixture.list->rowAt(0)), passes) << c.source;
        EXPECT_EQ(takeSheetMessage(), QString::fromLatin1(c.sheet)) << c.source;
    }
}

TEST(ConvertingChecks, SpaceRuleNeedsAFifthMorePerVolume)
{
    ListFixture fixture;
    fixture.list->addMediaFiles({probedClip()});
    const int64_t estimate = fixture.list->getEstimateSize();
    ASSERT_GT(estimate, 0);
    // Bytes become megabytes with a fifth added: an estimate of 10485760 bytes, 10 MB, needs 12
    // MB. Exactly that much free space is enough, and 0.999 of it is not.
    const double needMegabytes = double(estimate) * 1.2 / 1048576.0;
    fixture.freeMegabytes = needMegabytes;
    EXPECT_TRUE(fixture.list->checkAllSelectedPathOkOrNot());
    EXPECT_EQ(takeSheetMessage(), QString());
    fixture.freeMegabytes = needMegabytes * 0.999;
    EXPECT_FALSE(fixture.list->checkAllSelectedPathOkOrNot());
    EXPECT_EQ(takeSheetMessage(),
              QStringLiteral("No enough space available for the output file(s),please free up %1 disk space.")
                  .arg(convertSizeToMacOSString(int64_t(std::llround(double(estimate) * 1.2)))));
    // A one-row start checks the whole list.
    fixture.list->addMediaFiles({probedClip()});
    // Two equal clips need twice needMegabytes, so 1.5 times would do for the one row passed in
    // but not for the list.
    fixture.freeMegabytes = needMegabytes * 1.5;
    EXPECT_FALSE(fixture.list->checkSelectedPathWithItem(*fixture.list->rowAt(0)));
    takeSheetMessage();
}

TEST(ConvertingChecks, EachVolumeHoldsWhatGoesToIt)
{
    ListFixture fixture;
    // With this setting each output goes to its source's folder, so diskA takes two files and
    // diskB one.
    UserDefaults::standard().setBool(true, kConvertSameAsSourceKey);
    const QString first = TestHome::path() + QStringLiteral("/diskA");
    const QString second = TestHome::path() + QStringLiteral("/diskB");
    fixture.list->addMediaFiles({probedClip(first + QStringLiteral("/one.mp4")),
                                 probedClip(first + QStringLiteral("/two.mp4")),
                                 probedClip(second + QStringLiteral("/three.mp4"))});
    const auto need = [&](int64_t index) {
        return double(MediaItemExtended::estimatedSize(*fixture.list->rowAt(index)->mediaItem())) * 1.2 / 1048576.0;
    };
    const double needA = need(0) + need(1);
    const double needB = need(2);
    // Together they need more than either volume has; each volume holds its own.
    fixture.volumes.insert(first, {10, needA});
    // Each entry gives a folder its volume number and that volume's free megabytes. Both are
    // filled to the exact need, so a check that added up the whole list against either one would
    // fail here.
    fixture.volumes.insert(second, {11, needB});
    EXPECT_TRUE(fixture.list->checkAllSelectedPathOkOrNot());
    // One volume that is one percent short fails the whole check, though the other still has room.
    fixture.volumes.insert(second, {11, needB * 0.99});
    EXPECT_FALSE(fixture.list->checkAllSelectedPathOkOrNot());
    EXPECT_FALSE(takeSheetMessage().isEmpty());
    // One volume under two folders sums both.
    fixture.volumes.insert(second, {10, needA});
    // Both folders now lie on volume 10. The clips are copies of one file, so three shares meet
    // room for two, although each folder taken alone would fit.
    EXPECT_FALSE(fixture.list->checkAllSelectedPathOkOrNot());
    takeSheetMessage();
}

TEST(ConvertingChecks, AutoRenameCases)
{
    // A number in brackets is dropped before counting starts at 1, so "clip(3)" becomes "clip(1)";
    // "(3)" has nothing before its brackets and keeps them, giving "(3)(1)". With two rows named
    // "clip" the first moves to "clip(1)", after which the second is free to stay. Beside the
    // source, "_converted" is tried before a number and is not added twice.
    const struct {
        const char* name;
        bool sameAsSource;
        QStringList onDisk;   // in the output folder
        QStringList titles;   // rows, in list order
        QStringList expected; // after renaming every row in order
    } cases[] = {
        {"free", false, {}, {"clip"}, {"clip"}},
        {"file there", false, {"clip.mp4"}, {"clip"}, {"clip(1)"}},
        {"two files", false, {"clip.mp4", "clip(1).mp4"}, {"clip"}, {"clip(2)"}},
        {"first free number", false, {"clip(3).mp4"}, {"clip(3)"}, {"clip(1)"}},
        {"brackets of the base", false, {"(3).mp4"}, {"(3)"}, {"(3)(1)"}},
        // Each row against the titles the others hold at that moment.
        {"another row", false, {}, {"clip", "clip"}, {"clip(1)", "clip"}},
        {"another row in other case", false, {}, {"clip", "CLIP"}, {"clip(1)", "CLIP"}},
        {"beside the source", true, {"a.mp4"}, {"a"}, {"a_converted"}},
        {"beside the source twice", true, {"a.mp4", "a_converted.mp4"}, {"a"}, {"a_converted(1)"}},
        {"suffix once", true, {"a_converted.mp4"}, {"a_converted"}, {"a_converted(1)"}},
    };
    for (const auto& c : cases) {
        ListFixture fixture;
        UserDefaults::standard().setBool(c.sameAsSource, kConvertSameAsSourceKey);
        const QString folder = c.sameAsSource ? fixture.folder + QStringLiteral("/Movies") : fixture.folder;
        for (const QString& file : c.onDisk) {
            touch(folder + QLatin1Char('/') + file);
        }
        QList<std::shared_ptr<IM_MediaItem>> items;
        for (const QString& title : c.titles) {
            auto item = ConverterTestSupport::itemWithFormat(ConverterTestSupport::kMP4FormatId);
            // The source ends in .mkv and the output in .mp4, so the source itself is never the
            // colliding file; only the files in onDisk and the other rows are.
            item->setMediaPath(folder + QLatin1Char('/') + title + QStringLiteral(".mkv"));
            items << item;
        }
        fixture.list->addMediaFiles(items);
        // Titles are set once the rows exist, so that each case starts from exactly the titles it
        // lists, including two equal ones.
        for (qsizetype i = 0; i < c.titles.size(); ++i) {
            fixture.list->rowAt(i)->setDisplayName(c.titles.at(i));
        }
        fixture.list->autoRenameAllItem(fixture.list->rows());
        EXPECT_EQ(fixture.titles(), c.expected) << c.name;
        // This call must bring back the titles from before the renaming, including rows that had
        // not changed.
        fixture.list->dealWithSameASSourcePath();
        EXPECT_EQ(fixture.titles(), c.titles) << c.name;
    }
}

TEST(ConvertingChecks, ConvertedSuffixWhenTheOutputWouldBeTheSource)
{
    ListFixture fixture;
    // The output folder is the source's folder and the extension is the same.
    const QString source = fixture.folder + QStringLiteral("/a.mp4");
    touch(source);
    auto item = ConverterTestSupport::itemWithFormat(ConverterTestSupport::kMP4FormatId);
    item->setMediaPath(source);
    item->setDstTitle(QStringLiteral("a"));
    fixture.list->addMediaFiles({item});
    auto row = fixture.list->rowAt(0);
    // Makes sure that the clash really exists, as the rename below would otherwise prove nothing.
    ASSERT_TRUE(fixture.list->isSameAsSourcePathName(*item));
    fixture.list->autoRenameMediaItemView(*row);
    EXPECT_EQ(row->displayName(), QStringLiteral("a_converted"));
    // The path is built from the media item, not the row, so this also shows that the new title
    // reached the item.
    EXPECT_NE(MediaItemExtended::outputFilePath(*item), source);
}
