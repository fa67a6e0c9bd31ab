/*
 * Checks how the list treats media as it comes in: which paths get no load-time thumbnail, which
 * second of a disc title is pictured, and when an arriving picture is put on a row. The first two
 * rules are static functions, checked against tables of cases. The others run on a ListFixture,
 * where the tests call the loader and thumbnail callbacks themselves and then read the rows and
 * the list's thumbnail dictionary.
 */
#include "ConvertListTestSupport.h"
#include "DataModule/Converter/Controller/MediaItemViewCtr.h"
#include "MainModule/Convert/Convertering/ConvertingViewCtrl.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/ThumbnailCenter.h"
#include "support/MediaFixtures.h"
#include "support/TestHome.h"
#include "support/TestWait.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace ConvertListTestSupport;

namespace {

// The parent folders are made first, because opening a QFile for writing does not create them.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("x");
}

std::shared_ptr<IM_MediaItem> itemAt(const QString& path)
{
    auto item = std::make_shared<IM_MediaItem>(path);
    item->setDstTitle(QFileInfo(path).completeBaseName());
    return item;
}

} // namespace

TEST(ConvertingIntake, LoadTimeThumbnailsSkipDiscImagesAndDiscFolders)
{
    // The disc folder and the plain VOB are made on disk, while paths such as a.BUP and b.Iso are
    // not, so those must be judged by name alone.
    const QString root = TestHome::path() + QStringLiteral("/intake");
    const QString disc = root + QStringLiteral("/Disc");
    for (const char* name : {"VIDEO_TS.IFO", "VIDEO_TS.BUP", "VTS_01_1.VOB"}) {
        touch(disc + QStringLiteral("/VIDEO_TS/") + QLatin1String(name));
    }
    touch(root + QStringLiteral("/plain/clip.vob"));
    struct Case {
        QString path;
        bool skipped;
    };
    // The extension does not settle a VOB: the one under VIDEO_TS is skipped, the one in an
    // ordinary folder is not. The mixed case of BUP, Iso and ifo pins a match that ignores case.
    const QList<Case> cases{
        {root + QStringLiteral("/a.BUP"), true},
        {root + QStringLiteral("/b.Iso"), true},
        {root + QStringLiteral("/c.ifo"), true},
        {root + QStringLiteral("/d.dvdmedia"), true},
        {disc, true},
        {disc + QStringLiteral("/VIDEO_TS/VTS_01_1.VOB"), true},
        {root + QStringLiteral("/plain/clip.vob"), false},
        {root + QStringLiteral("/e.mp4"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ConvertingViewCtrl::hasNoLoadThumbnail(c.path), c.skipped) << c.path.toStdString();
    }

    ListFixture f;
    const int64_t before = ThumbnailCenter::defaultThumbnailCenter().decodesStarted();
    // Of these three paths only the generated clip may start a decode, hence a difference of 1.
    // The counter belongs to the shared center, so only its growth is compared.
    f.list->mediaLoaderDidStartLoad(nullptr,
                                    {root + QStringLiteral("/a.BUP"), disc, MediaFixtures::videoOnly({160, 120}, 1.0)});
    EXPECT_EQ(ThumbnailCenter::defaultThumbnailCenter().decodesStarted() - before, 1);
}

TEST(ConvertingIntake, DiscTitleThumbnailTime)
{
    struct Case {
        double begin, length;
        int64_t time;
    };
    // The expected times are the begin plus 0, 5 or 10 seconds, with the fraction dropped. Lengths
    // 4 and 5 add nothing, 7 and 10 add 5, and 60 adds 10: 12.7 + 5 = 17.7 gives 17.
    for (const Case& c : {Case{12.7, 4, 12}, Case{12.7, 7, 17}, Case{12.7, 60, 22}, Case{0, 5, 0}, Case{0, 10, 5}}) {
        EXPECT_EQ(ConvertingViewCtrl::discThumbnailTime(c.begin, c.length), c.time) << c.length;
    }
}

TEST(ConvertingIntake, ThumbnailArrivalRules)
{
    ListFixture f;
    const QString early = TestHome::path() + QStringLiteral("/early.mp4");
    // Arrives before its row: kept under the bare path, and the row takes it when added.
    f.list->onThumbnailEndForMedia(early, QStringLiteral("/thumbs/early.jpg"), 0, -1);
    EXPECT_EQ(f.list->thumbnailDic().value(early), QStringLiteral("/thumbs/early.jpg"));
    f.list->addMediaFiles({itemAt(early)});
    EXPECT_EQ(f.list->rows().last()->thunmbnailPath(), QStringLiteral("/thumbs/early.jpg"));

    // An untrimmed row with a picture keeps it.
    f.list->onThumbnailEndForMedia(early, QStringLiteral("/thumbs/later.jpg"), 0, -1);
    EXPECT_EQ(f.list->rows().last()->thunmbnailPath(), QStringLiteral("/thumbs/early.jpg"));

    // A row trimmed to begin at 30 s takes only the picture of 30 s.
    const QString trimmed = TestHome::path() + QStringLiteral("/trimmed.mp4");
    auto item = itemAt(trimmed);
    item->setLength(120);
    item->setTrimBegin(30);
    f.list->addMediaFiles({item});
    // The picture of second 0 is refused although the row has none yet, because the row begins at
    // 30.
    f.list->onThumbnailEndForMedia(trimmed, QStringLiteral("/thumbs/t0.jpg"), 0, -1);
    EXPECT_TRUE(f.list->rows().last()->thunmbnailPath().isEmpty());
    f.list->onThumbnailEndForMedia(trimmed, QStringLiteral("/thumbs/t30.jpg"), 30, -1);
    EXPECT_EQ(f.list->rows().last()->thunmbnailPath(), QStringLiteral("/thumbs/t30.jpg"));
    // The accepted picture must reach the media item too, not just the row that shows it.
    EXPECT_EQ(item->thumbnailPath(), QStringLiteral("/thumbs/t30.jpg"));

    // No file: nothing changes and nothing is kept.
    const QString none = TestHome::path() + QStringLiteral("/none.mp4");
    f.list->onThumbnailEndForMedia(none, QString(), 0, -1);
    EXPECT_FALSE(f.list->thumbnailDic().contains(none));
}
