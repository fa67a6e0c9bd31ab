/*
 * Checks what the converting list passes to its trim, edit, compress and player windows, and what
 * it does with their answers. HandOffFixture puts fakes behind ConvertingHandOffServices, and its
 * lambdas read the fixture's fields when a window is created. A test therefore sets the wanted
 * result first, then calls one of the list's mediaItem methods. The trim, edit and compress fakes
 * write to one shared log and the player keeps its own, and the tests compare these logs and the
 * rows with what they expect.
 */
#include "ConvertListTestSupport.h"
#include "ConverterTestSupport.h"
#include "DataModule/Converter/Controller/MediaItemViewCtr.h"
#include "DataModule/Converter/ConverterConstants.h"
#include "MainModule/Convert/Convertering/IEffectWindow.h"
#include "MainModule/Convert/Convertering/IMediaPlayerWindow.h"
#include "MainModule/Convert/Convertering/ITrimWindow.h"
#include "MainModule/Convert/Convertering/IVideoCompressWindow.h"
#include "MainModule/MediaPlayer/MediaPlayerItem.h"
#include "Questrel/IM_MediaItem.h"

#include "support/MediaFixtures.h"
#include "support/TestHome.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace ConvertListTestSupport;

namespace {

// What the list asked of the windows and the thumbnail service.
struct HandOffLog {
    // One list serves several windows, so a test can check the order of calls across them and also
    // that no window was created at all.
    QStringList calls;
    // Starts arrive as whole seconds, so a section that starts at 3.7 is logged as 3.
    QList<int64_t> thumbnailSeconds;
};

class FakeTrimWindow : public ITrimWindow {
public:
    // The fake keeps a reference to the log but its own copy of the sections, so the log must
    // outlive it.
    FakeTrimWindow(HandOffLog& log, int result, QList<std::pair<double, double>> sections)
        : m_log(log), m_result(result), m_sections(std::move(sections))
    {
    }
    int runModalWithMediaItem(const std::shared_ptr<IM_MediaItem>& item, const QRect&, bool isEditList) override
    {
        m_log.calls << QStringLiteral("trim:%1").arg(int(isEditList));
        // The answer travels two ways: the return value says what kind of change it was, and the
        // sections are left on the item. They have to be in place before the return, because the
        // list reads them from there.
        if (m_result != NothingChanged) {
            item->removeAllTrimSections();
            for (const auto& [start, length] : m_sections) {
                // The pair is a start and a length, not a start and an end: {4, 1.5} runs from 4
                // to 5.5.
                item->addTrimSection(std::make_shared<TrimSection>(start, length));
            }
        }
        return m_result;
    }

private:
    HandOffLog& m_log;
    int m_result;
    QList<std::pair<double, double>> m_sections;
};

class FakeEffectWindow : public IEffectWindow {
public:
    FakeEffectWindow(HandOffLog& log, int32_t pane, QList<std::shared_ptr<IM_MediaItem>> changed)
        : m_log(log), m_pane(pane), m_changed(std::move(changed))
    {
    }
    void setMediaItemViewCtrl(MediaItemViewCtr*) override { m_log.calls << QStringLiteral("row"); }
    void resetMediaItemArray(const QList<std::shared_ptr<IM_MediaItem>>& items) override
    {
        m_log.calls << QStringLiteral("items:%1").arg(items.size());
    }
    int runModalWithMediaItem(const std::shared_ptr<IM_MediaItem>&, int32_t pane, const QRect&, bool) override
    {
        // Both the pane the window was created for and the pane it is asked to run are logged, so
        // a mismatch would show, as in "edit:3:4".
        m_log.calls << QStringLiteral("edit:%1:%2").arg(m_pane).arg(pane);
        return 1;
    }
    // The answer is a list of media items, not rows, so the converting list has to find the rows
    // they belong to.
    QList<std::shared_ptr<IM_MediaItem>> changedMediaItemArray() const override { return m_changed; }

private:
    HandOffLog& m_log;
    int32_t m_pane;
    QList<std::shared_ptr<IM_MediaItem>> m_changed;
};

class FakeCompressWindow : public IVideoCompressWindow {
public:
    FakeCompressWindow(HandOffLog& log, int result) : m_log(log), m_result(result) {}
    void setCompressParam(const QVariantMap& param) override
    {
        // This logs the bit rate the window is opened with. A missing key would be logged as 0.
        m_log.calls << QStringLiteral("compressFrom:%1").arg(param.value(kVCompressBitRateKey).toInt());
    }
    int runModalWithMediaItem(const std::shared_ptr<IM_MediaItem>&) override { return m_result; }
    QVariantMap compressParam() const override
    {
        // The bit rate of 800 differs from the 500 the test starts with, so the row's value shows
        // whether this answer was taken over.
        return {{kVCompressBitRateKey, 800}, {kVCompressWidthKey, 320}, {kVCompressHeightKey, 240}};
    }

private:
    HandOffLog& m_log;
    int m_result;
};

class FakePlayer : public IMediaPlayerWindow {
public:
    QStringList calls;
    // Only a plain pointer is kept, and the list behind it belongs to the fixture.
    MediaPlayerListDelegate* list = nullptr;
    std::shared_ptr<MediaPlayerItem> playItem;

    void setCastPlayBtnHidden(bool hidden) override { calls << QStringLiteral("cast:%1").arg(int(hidden)); }
    void setListDelegate(MediaPlayerListDelegate* delegate) override
    {
        list = delegate;
        calls << QStringLiteral("list");
    }
    MediaPlayerListDelegate* listDelegate() const override { return list; }
    void setOriginVRMode(int32_t mode) override { calls << QStringLiteral("vr:%1").arg(mode); }
    void playMediaItemByMPlayer(const std::shared_ptr<IM_MediaItem>&) override { calls << QStringLiteral("play"); }
    void setPlayItem(const std::shared_ptr<MediaPlayerItem>& item) override
    {
        playItem = item;
        calls << QStringLiteral("item");
    }
};

// A list whose windows are the fakes above; the trim and edit windows are made as set here.
struct HandOffFixture {
    HandOffFixture()
    {
        // The lambdas below capture this, so a fixture has to stay at the address where it was
        // built; in a copy they would still use the old object.
        ConvertingHandOffServices services;
        services.createTrimWindow = [this]() -> std::unique_ptr<ITrimWindow> {
            return std::make_unique<FakeTrimWindow>(log, trimResult, trimSections);
        };
        services.createEffectWindow = [this](int32_t pane) -> std::unique_ptr<IEffectWindow> {
            // The window gets a copy of the changed items at this moment, so a test has to fill
            // them in before it starts the edit.
            return std::make_unique<FakeEffectWindow>(log, pane, changed);
        };
        services.createVideoCompressWindow = [this]() -> std::unique_ptr<IVideoCompressWindow> {
            // Creation itself is logged, which lets a test tell a window that was never made from
            // one that was cancelled.
            log.calls << QStringLiteral("compressWindow");
            return std::make_unique<FakeCompressWindow>(log, compressResult);
        };
        // The player is a member of the fixture and the list gets only its address, unlike the
        // other windows, which are handed over as unique_ptr.
        services.sharedPlayerWindow = [this] { return &player; };
        services.requestThumbnail = [this](const QString&, ThumbnailTarget*, int64_t seconds) {
            // The request is only noted and the target never gets a picture, so the tests do not
            // depend on decoding.
            log.thumbnailSeconds << seconds;
        };
        lists.list->setHandOffServices(std::move(services));
    }

    // Rows of one real clip, titled as given.
    void addClips(const QStringList& titles)
    {
        QList<std::shared_ptr<IM_MediaItem>> items;
        for (const QString& title : titles) {
            // Each title gets an item of its own, though all come from the same clip, so a change
            // to one row cannot show up in another.
            auto item = ConverterTestSupport::probedWithFormat(MediaFixtures::videoWithAudio({160, 120}, 6.0),
                                                               ConverterTestSupport::kMP4FormatId);
            EXPECT_TRUE(item);
            // The title is set before the item is added, so the list already has it when it
            // creates the row.
            item->setDstTitle(title);
            items << item;
        }
        lists.list->addMediaFiles(items);
    }
    ConvertingViewCtrl& list() { return *lists.list; }

    // Declared first: the list clears itself from the player when it goes.
    FakePlayer player;
    HandOffLog log;
    // By default a trim changes nothing, while a compression is confirmed. Tests that need another
    // answer set it before the call.
    int trimResult = ITrimWindow::NothingChanged;
    QList<std::pair<double, double>> trimSections;
    QList<std::shared_ptr<IM_MediaItem>> changed;
    int compressResult = IVideoCompressWindow::kConfirmed;
    // Members are destroyed in reverse order, so the list goes first, while the log and the
    // results its lambdas use still exist.
    ListFixture lists;
};

// Gives one string for each row with its section starts joined by "+": starts 3.7 and 5 give
// "3.7+5", and a row without sections gives an empty string.
QStringList sectionStarts(const ConvertingViewCtrl& list)
{
    QStringList starts;
    for (const auto& row : list.rows()) {
        QStringList own;
        for (const auto& section : row->mediaItem()->trimSections()) {
            own << QString::number(section->start());
        }
        starts << own.join(QLatin1Char('+'));
    }
    return starts;
}

} // namespace

TEST(ConvertingHandOff, ATrimOfThreeSectionsSplitsTheRowInPlace)
{
    HandOffFixture fixture;
    fixture.lists.addTitles({"before"});
    fixture.addClips({"clip"});
    fixture.lists.addTitles({"after"});
    fixture.trimResult = ITrimWindow::SectionsSplit;
    fixture.trimSections = {{0, 1}, {2, 1}, {4, 1.5}};
    // This copy of the pointer keeps the row alive whatever the split does to the list, so its
    // path can still be compared below.
    auto row = fixture.list().rowAt(1);
    row->mediaItem()->encodeParam()->video.width = 123;
    // Type 0 opens the trim window.
    fixture.list().mediaItemwillEdit(row.get(), 0);

    EXPECT_EQ(fixture.log.calls, QStringList{"trim:0"});
    // The new rows sit right after the row, titled from their file and unique in the list.
    const QStringList titles = fixture.lists.titles();
    // Three sections turn one row into three, so 3 rows become 3 - 1 + 3 = 5, and the parts take
    // indexes 1 to 3.
    ASSERT_EQ(titles.size(), 5);
    EXPECT_EQ(titles.at(0), QStringLiteral("before"));
    EXPECT_EQ(titles.at(1), QStringLiteral("clip"));
    EXPECT_EQ(titles.at(4), QStringLiteral("after"));
    // A set drops repeated titles, so its size is 5 only if all of them differ.
    EXPECT_EQ(QSet<QString>(titles.cbegin(), titles.cend()).size(), 5);
    EXPECT_EQ(sectionStarts(fixture.list()), (QStringList{"", "0", "2", "4", ""}));
    // A section that starts at 0 s asks for no picture.
    EXPECT_EQ(fixture.log.thumbnailSeconds, (QList<int64_t>{2, 4}));
    // The first part is checked along with the two after it: all three count as edited and keep
    // the format and the source path.
    for (int i = 1; i <= 3; ++i) {
        const auto part = fixture.list().rowAt(i);
        EXPECT_TRUE(part->hasEdited()) << i;
        EXPECT_EQ(part->mediaItem()->formatId(), ConverterTestSupport::kMP4FormatId) << i;
        EXPECT_EQ(part->mediaItem()->mediaPath(), row->mediaItem()->mediaPath()) << i;
    }
    EXPECT_EQ(fixture.list().rowAt(2)->mediaItem()->id3Info()->videoKind, kVideoKindMovie);
}

TEST(ConvertingHandOff, JoinedSectionsAskForAPictureAtTheirStartAndCancelChangesNothing)
{
    HandOffFixture fixture;
    fixture.addClips({"clip"});
    auto row = fixture.list().rowAt(0);
    auto item = row->mediaItem();
    // This width is a marker. Applying the format again would replace it, so finding 123 after the
    // cancelled trim shows that this step was skipped.
    item->encodeParam()->video.width = 123;

    fixture.trimResult = ITrimWindow::NothingChanged;
    fixture.list().mediaItemwillEdit(row.get(), 0);
    EXPECT_FALSE(row->hasEdited());
    EXPECT_EQ(item->encodeParam()->video.width, 123) << "the format was not applied again";
    EXPECT_TRUE(fixture.log.thumbnailSeconds.isEmpty());

    fixture.trimResult = ITrimWindow::SectionsJoined;
    // Two joined sections stay in one row and ask for one picture, at the start of the first: 3.7
    // is cut to 3, and 5 is not asked for.
    fixture.trimSections = {{3.7, 1}, {5, 0.5}};
    // The compression is set before the trim, so the check below shows that it survives the change
    // of sections.
    row->setCompressParam({{kVCompressBitRateKey, 900}});
    fixture.list().mediaItemwillEdit(row.get(), 0);
    EXPECT_TRUE(row->hasEdited());
    EXPECT_EQ(fixture.list().rows().size(), 1);
    EXPECT_EQ(fixture.log.thumbnailSeconds, QList<int64_t>{3});
    EXPECT_EQ(row->compressParam().value(kVCompressBitRateKey).toInt(), 900) << "compression kept";

    // Types past the subtitle pane are ignored.
    fixture.list().mediaItemwillEdit(row.get(), 4);
    // The log still holds just the two trims from above, so type 4 opened no window.
    EXPECT_EQ(fixture.log.calls, (QStringList{"trim:0", "trim:0"}));
}

TEST(ConvertingHandOff, AnEditRunUpdatesExactlyTheRowsItChanged)
{
    HandOffFixture fixture;
    fixture.addClips({"a", "b", "c"});
    // A row whose source is gone is not offered to step through.
    QList<std::shared_ptr<IM_MediaItem>> missing{ConverterTestSupport::itemWithFormat(47)};
    // The path names a file that does not exist. The list has four rows after this, but the window
    // is offered only three items.
    missing.first()->setMediaPath(TestHome::path() + QStringLiteral("/gone.mp4"));
    fixture.list().addMediaFiles(missing);
    // The fake has to return the very items the rows hold, so this is filled in after the rows
    // exist.
    fixture.changed = {fixture.list().rowAt(0)->mediaItem(), fixture.list().rowAt(2)->mediaItem()};
    const struct {
        int type;
        int pane;
    } panes[] = {{1, 1}, {2, 2}, {3, 4}};
    for (const auto& c : panes) {
        fixture.log.calls.clear();
        fixture.list().mediaItemwillEdit(fixture.list().rowAt(1).get(), c.type);
        // The items and the row are passed in before the window runs. QString::arg fills both "%1"
        // marks with the same pane, so the window must be created and run with one number.
        EXPECT_EQ(fixture.log.calls, (QStringList{"items:3", "row", QStringLiteral("edit:%1:%1").arg(c.pane)}));
    }
    EXPECT_TRUE(fixture.list().rowAt(0)->hasEdited());
    // The edit was opened from row 1, but the window did not report it as changed. The edited mark
    // follows the reported items, not the row that was clicked.
    EXPECT_FALSE(fixture.list().rowAt(1)->hasEdited());
    EXPECT_TRUE(fixture.list().rowAt(2)->hasEdited());
    EXPECT_FALSE(fixture.list().rowAt(3)->hasEdited());
}

TEST(ConvertingHandOff, PlayingHandsTheRowToThePlayerWhichStepsThroughTheList)
{
    HandOffFixture fixture;
    fixture.addClips({"a", "b", "c"});
    // With three rows but nothing played yet, the answer is still no.
    EXPECT_FALSE(fixture.list().nextPlayItemEnabled());

    fixture.list().mediaItemwillPlay(fixture.list().rowAt(2).get());
    // The player gets its delegate before playback starts, so it can already ask the list for the
    // next row.
    EXPECT_EQ(fixture.player.calls, (QStringList{"cast:1", "list", "vr:0", "play", "item"}));
    EXPECT_EQ(fixture.player.list, &fixture.list());
    ASSERT_TRUE(fixture.player.playItem);
    EXPECT_EQ(fixture.player.playItem->filePath(), fixture.list().rowAt(2)->mediaItem()->mediaPath());
    EXPECT_EQ(fixture.player.playItem->sourceType(), MediaPlayerItem::kSourceTypeLocalFile);
    EXPECT_EQ(fixture.list().playIndex(), 2);

    // From the last row, next plays the first; from the first, previous plays the last.
    EXPECT_FALSE(fixture.list().nextPlayItemEnabled());
    const auto next = fixture.list().nextPlayItem();
    EXPECT_EQ(fixture.list().playIndex(), 0);
    ASSERT_TRUE(next);
    EXPECT_TRUE(next->exSubtitles().isEmpty());
    EXPECT_TRUE(fixture.list().nextPlayItemEnabled());
    // These calls move the index as well as return an item. From 0 the step back wraps to 2 and
    // the step on wraps to 0, so the next item is row 0's and not row 1's. previousItem then goes
    // back to 2.
    EXPECT_EQ(fixture.list().prevMediaItem(), fixture.list().rowAt(2)->mediaItem());
    EXPECT_EQ(fixture.list().nextMediaItem(), fixture.list().rowAt(0)->mediaItem());
    fixture.list().previousItem();
    EXPECT_EQ(fixture.list().playIndex(), 2);

    // An empty list answers no and nothing.
    fixture.list().deleteAllItem();
    ASSERT_TRUE(fixture.list().rows().isEmpty());
    // The index stood at 2 before the list was cleared, so these calls must not use it to look up
    // a row.
    EXPECT_FALSE(fixture.list().nextPlayItemEnabled());
    EXPECT_FALSE(fixture.list().nextPlayItem());
    EXPECT_FALSE(fixture.list().previousItem());
    EXPECT_FALSE(fixture.list().nextMediaItem());
}

TEST(ConvertingHandOff, ARowWhoseSourceIsGoneIsNotPlayed)
{
    HandOffFixture fixture;
    auto item = ConverterTestSupport::itemWithFormat(ConverterTestSupport::kMP4FormatId);
    item->setMediaPath(TestHome::path() + QStringLiteral("/deleted.mp4"));
    fixture.list().addMediaFiles({item});
    fixture.list().mediaItemwillPlay(fixture.list().rowAt(0).get());
    // The missing file is noticed before the player is touched at all, and the index stays at -1,
    // its value while nothing has been played.
    EXPECT_TRUE(fixture.player.calls.isEmpty());
    EXPECT_EQ(fixture.list().playIndex(), -1);

    // A short ":" suffix naming a title is not part of the path; a longer one is.
    const QString clip = MediaFixtures::videoWithAudio();
    // Up to three characters after the colon are cut off before the file is looked up. With
    // ":1234" the whole text counts as the path, and no such file exists. An empty path counts as
    // missing.
    const struct {
        QString path;
        bool exists;
    } cases[] = {{clip, true}, {clip + ":1", true}, {clip + ":123", true}, {clip + ":1234", false}, {"", false}};
    for (const auto& c : cases) {
        IM_MediaItem probe(c.path);
        probe.setMediaPath(c.path);
        EXPECT_EQ(ConvertingViewCtrl::isSourceFileExists(probe), c.exists) << c.path.toStdString();
    }
}

TEST(ConvertingHandOff, CompressIsOfferedOutsideMergeModeOnly)
{
    HandOffFixture fixture;
    fixture.addClips({"a", "b"});
    auto row = fixture.list().rowAt(0);
    row->setCompressParam({{kVCompressBitRateKey, 500}});

    fixture.list().setMergerAll(true);
    fixture.list().mediaItemWillCompress(row.get());
    // In merge mode the compress window is not even created, or "compressWindow" would be in the
    // log.
    EXPECT_TRUE(fixture.log.calls.isEmpty());

    fixture.list().setMergerAll(false);
    // Any result other than kConfirmed has to leave the row alone, although the fake would still
    // offer 800.
    fixture.compressResult = 0;
    fixture.list().mediaItemWillCompress(row.get());
    EXPECT_EQ(row->compressParam().value(kVCompressBitRateKey).toInt(), 500);
    fixture.compressResult = IVideoCompressWindow::kConfirmed;
    fixture.list().mediaItemWillCompress(row.get());
    // The second window opens with 500 again, which shows that the cancelled run did not change
    // the row's values.
    EXPECT_EQ(fixture.log.calls,
              (QStringList{"compressWindow", "compressFrom:500", "compressWindow", "compressFrom:500"}));
    // Only the confirmed run copies the window's answer to the row, so 500 becomes 800.
    EXPECT_EQ(row->compressParam().value(kVCompressBitRateKey).toInt(), 800);
}
