/*
 * Checks the thumbnail streams: a request returns at once with a cached tile or a null image, a
 * worker decodes a batch of tiles, and a notification tells when to ask again. The manager hands
 * out one stream per item and tile size, limits how many decode at a time and merges the notices.
 * The clip has 25 frames a second and carries its frame number mod 32 in the picture, so the tile
 * for a time in ms should read (ms / 40) % 32. Most tests share the common manager, so the fixture
 * removes its item's streams at the end.
 */
#include "support/LumivarFixtures.h"

#include "Lumivar/IM_SnapshotStream.h"
#include "Lumivar/IM_SnapshotStreamMgr.h"

#include "Platform/NotificationCenter.h"
#include "Questrel/IM_MediaItem.h"

#include "support/TestWait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using LumivarFixtures::indexOf;

namespace {

class IM_SnapshotStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString clip = LumivarFixtures::indexedClip();
        ASSERT_FALSE(clip.isEmpty());
        item = LumivarFixtures::probed(clip);
        // The callback captures this fixture, so TearDown has to remove the observer before the
        // fixture is destroyed.
        NotificationCenter::defaultCenter().addObserver(this, kThumbnailDataChangedNotification,
                                                        [this](const Notification&) { ++changes; });
    }
    void TearDown() override
    {
        NotificationCenter::defaultCenter().removeObserver(this);
        IM_SnapshotStreamMgr::commonSnapshotStreamMgr().removeStreamsOfMediaItem(item.get());
    }

    // Asks until the tile is there, as the timeline does on each "ThumbnailDataChanged".
    QImage tileAt(IM_SnapshotStream& stream, int64_t ms, int64_t range = 20)
    {
        // The first call passes true and so starts the decoding; the polls pass false, which just
        // looks in the cache. After 30 seconds without a tile the result is a null image, which
        // the caller has to check.
        QImage tile = stream.thumbnailAtTime(ms, range, true);
        TestWait::until(
            [&] {
                tile = stream.thumbnailAtTime(ms, range, false);
                return !tile.isNull();
            },
            30000);
        return tile;
    }

    std::shared_ptr<IM_MediaItem> item;
    int changes = 0;
};

} // namespace

TEST_F(IM_SnapshotStreamTest, NullFirstThenTheTileOfThatFrameAfterTheNotice)
{
    auto& manager = IM_SnapshotStreamMgr::commonSnapshotStreamMgr();
    // Item and size together pick the stream: the same pair gives the same object, another size a
    // separate one.
    const auto stream = manager.snapshotStreamOfMediaItem(item, QSize(79, 49));
    ASSERT_TRUE(stream);
    EXPECT_EQ(manager.snapshotStreamOfMediaItem(item, QSize(79, 49)), stream);
    EXPECT_NE(manager.snapshotStreamOfMediaItem(item, QSize(120, 90)), stream);

    // Nothing is cached yet, so the answer is null even though the request is accepted; the tile
    // is there once the notice has come. 1000 ms at 40 ms a frame is frame 25.
    EXPECT_TRUE(stream->thumbnailAtTime(1000, 20, true).isNull());
    ASSERT_TRUE(TestWait::until([&] { return changes > 0; }, 30000));
    const QImage tile = stream->thumbnailAtTime(1000, 20, false);
    ASSERT_FALSE(tile.isNull());
    EXPECT_EQ(tile.size(), QSize(79, 49));
    EXPECT_EQ(indexOf(tile), 25);
    // The batch reached on past the request, and each tile is its own frame.
    EXPECT_EQ(indexOf(tileAt(*stream, 1120)), 28);
    // Inside the range the nearest tile answers; outside nothing does.
    EXPECT_EQ(indexOf(stream->thumbnailAtTime(1012, 20, false)), 25);
    EXPECT_TRUE(stream->thumbnailAtTime(2500, 30, false).isNull());
    // Going back seeks to the key frame again.
    EXPECT_EQ(indexOf(tileAt(*stream, 240)), 6);
    EXPECT_EQ(indexOf(tileAt(*stream, 3000)), 75 % 32);
}

TEST_F(IM_SnapshotStreamTest, TheCacheKeepsItsBytesDroppingTheLeastRecentlyUsed)
{
    const auto stream = IM_SnapshotStreamMgr::commonSnapshotStreamMgr().snapshotStreamOfMediaItem(item, QSize(79, 49));
    ASSERT_FALSE(tileAt(*stream, 2000).isNull());
    // The batch of eight times 20 ms apart holds the frames at 2000, 2040, 2080 and 2120 ms.
    ASSERT_TRUE(TestWait::until([&] { return !stream->thumbnailAtTime(2120, 0, false).isNull(); }, 30000));
    // A range of 0 accepts the tile at exactly that time. Looking a tile up counts as using it, so
    // 2000 becomes the most recent and 2040, untouched since it was decoded, the oldest.
    stream->thumbnailAtTime(2000, 0, false); // used last
    // RGB32 takes four bytes a pixel: 79 * 49 * 4 = 15484 bytes a tile.
    const int64_t tileBytes = QImage(79, 49, QImage::Format_RGB32).sizeInBytes();
    // Lowering the limit drops tiles at once: of the four cached, 2040 goes and the other three
    // exactly fill the new limit.
    stream->setCacheLimit(3 * tileBytes);
    EXPECT_EQ(stream->cacheBytes(), 3 * tileBytes);
    EXPECT_FALSE(stream->thumbnailAtTime(2000, 0, false).isNull());
    EXPECT_FALSE(stream->thumbnailAtTime(2120, 0, false).isNull());
    EXPECT_TRUE(stream->thumbnailAtTime(2040, 0, false).isNull());
    // A new batch (400 to 520 ms) of four tiles pushes out every older one, its own first tile too.
    stream->thumbnailAtTime(400, 20, true);
    // 520 is the last tile of the batch, so once it is there the other three have been through the
    // cache. With room for three, 440, 480 and 520 remain.
    ASSERT_TRUE(TestWait::until([&] { return !stream->thumbnailAtTime(520, 0, false).isNull(); }, 30000));
    EXPECT_EQ(stream->cacheBytes(), 3 * tileBytes);
    EXPECT_TRUE(stream->thumbnailAtTime(2000, 0, false).isNull());
    EXPECT_TRUE(stream->thumbnailAtTime(400, 0, false).isNull());
    EXPECT_FALSE(stream->thumbnailAtTime(440, 0, false).isNull());
}

TEST(IM_SnapshotStreamMgrTest, TileNoticesComeOnceAndOnceMoreAfterTheInterval)
{
    // Observing this manager's own object keeps notices from the common manager out of the count.
    IM_SnapshotStreamMgr manager;
    int notices = 0;
    NotificationCenter::defaultCenter().addObserver(&manager, kThumbnailDataChangedNotification,
                                                    NotificationCenter::objectRef(&manager),
                                                    [&](const Notification&) { ++notices; });
    // Fifty changes in a row become two notices: one soon after, and one after the interval for
    // the changes that came in since.
    for (int i = 0; i < 50; ++i) {
        manager.tilesChanged();
    }
    EXPECT_EQ(notices, 0); // never from inside the worker's call
    ASSERT_TRUE(TestWait::until([&] { return notices == 2; }, 10000));
    // The condition is never true, so this waits three full intervals, long enough for a wrong
    // third notice to show up.
    TestWait::until([] { return false; }, 3 * IM_SnapshotStreamMgr::kNotifyIntervalMs);
    EXPECT_EQ(notices, 2);
    NotificationCenter::defaultCenter().removeObserver(&manager);
}

TEST_F(IM_SnapshotStreamTest, UninitStopsTheWorkerKeepsTheCacheAndALaterRequestStartsAgain)
{
    auto& manager = IM_SnapshotStreamMgr::commonSnapshotStreamMgr();
    const auto stream = manager.snapshotStreamOfMediaItem(item, QSize(79, 49));
    ASSERT_FALSE(tileAt(*stream, 600).isNull());
    // Gives the worker something to do, so that the stop below may well come in the middle of
    // decoding.
    stream->thumbnailAtTime(3500, 20, true);
    manager.UninitThumbDecodeOfMediaItem(item); // also while decoding: returns once it stopped
    EXPECT_EQ(manager.decodingNow(), 0);
    // The tile decoded before the stop is still cached: 600 / 40 = 15. The next line needs new
    // decoding, so the worker must start again.
    EXPECT_EQ(indexOf(stream->thumbnailAtTime(600, 20, false)), 15);
    EXPECT_EQ(indexOf(tileAt(*stream, 1600)), 40 % 32);
}

TEST_F(IM_SnapshotStreamTest, AtMostFourStreamsDecodeAtOnce)
{
    auto& manager = IM_SnapshotStreamMgr::commonSnapshotStreamMgr();
    std::vector<std::shared_ptr<IM_SnapshotStream>> streams;
    for (int i = 0; i < 7; ++i) {
        // The widths run from 40 to 46, so these are seven separate streams, more than may decode
        // together.
        streams.push_back(manager.snapshotStreamOfMediaItem(item, QSize(40 + i, 30)));
        streams.back()->thumbnailAtTime(2000, 40, true);
    }
    int most = 0;
    TestWait::until(
        [&] {
            // Sampled on every poll, so this is the highest number seen while the tiles were
            // coming in.
            most = std::max(most, manager.decodingNow());
            for (const auto& stream : streams) {
                if (stream->thumbnailAtTime(2000, 40, false).isNull()) {
                    return false;
                }
            }
            return true;
        },
        60000);
    EXPECT_LE(most, IM_SnapshotStreamMgr::kMaxDecoding);
    for (const auto& stream : streams) {
        EXPECT_EQ(indexOf(stream->thumbnailAtTime(2000, 40, false)), 50 % 32);
    }
}

TEST_F(IM_SnapshotStreamTest, AStripAskedForEveryFiveMillisecondsGetsEveryTile)
{
    const auto stream = IM_SnapshotStreamMgr::commonSnapshotStreamMgr().snapshotStreamOfMediaItem(item, QSize(40, 30));
    ASSERT_TRUE(stream);
    // Every visible tile asked for again on every repaint, as a timeline being dragged does:
    // twenty requests in a burst, every five milliseconds.
    std::vector<int64_t> times;
    for (int i = 0; i < 20; ++i) {
        // The times run from 120 to 3160 ms, four frames apart. With a range of 20 ms, no tile can
        // stand in for its neighbour.
        times.push_back(120 + i * 160); // on frames of the 25 fps clip
    }
    const auto missing = [&] {
        return std::count_if(times.begin(), times.end(),
                             [&](int64_t ms) { return stream->thumbnailAtTime(ms, 20, false).isNull(); });
    };
    QElapsedTimer wall;
    wall.start();
    // Repeating the requests must not throw away work under way, or the strip would never fill;
    // the minute's limit turns that into a failure instead of a hang.
    while (missing() > 0 && wall.elapsed() < 60000) {
        for (const int64_t ms : times) {
            stream->thumbnailAtTime(ms, 20, true);
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QThread::msleep(5);
    }
    EXPECT_EQ(missing(), 0);
    for (const int64_t ms : times) {
        EXPECT_EQ(indexOf(stream->thumbnailAtTime(ms, 20, false)), int(ms / 40) % 32) << ms;
    }
}
