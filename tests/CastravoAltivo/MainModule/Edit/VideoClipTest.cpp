/*
 * Checks that a timeline clip delivers thumbnails asynchronously: the first request returns a null
 * image, a notification reports new data, and a second request returns the right tile.
 */
#include "MainModule/Edit/Trim/Timeline/Model/VideoClip.h"
#include "MainModule/Edit/Trim/Timeline/Model/CommonTimeline.h"

#include "Lumivar/IM_SnapshotStreamMgr.h"
#include "Platform/NotificationCenter.h"
#include "Questrel/IM_MediaItem.h"

#include "support/LumivarFixtures.h"
#include "support/TestWait.h"

#include <gtest/gtest.h>

namespace {

TEST(VideoClip, AnswersNullThenTheTileOfTheFrameAfterThumbnailDataChanged)
{
    const QString path = LumivarFixtures::indexedClip();
    ASSERT_FALSE(path.isEmpty());
    const auto item = LumivarFixtures::probed(path);
    CommonTimeline timeline;
    timeline.resetMediaItem(item);
    const auto clip = std::dynamic_pointer_cast<VideoClip>(timeline.selectedClip());
    ASSERT_TRUE(clip);
    int changes = 0;
    // The address of `changes` is the observer's key, and the same key removes it before the local
    // goes out of scope.
    NotificationCenter::defaultCenter().addObserver(&changes, kThumbnailDataChangedNotification,
                                                    [&changes](const Notification&) { ++changes; });
    QSize size = clip->thumbnailRealSize(QSize(200, 100));
    EXPECT_EQ(size, QSize(79, 49));
    // This first call starts the decoding, so it has to come after the observer is registered.
    EXPECT_TRUE(clip->thumbnailOfTime(1000, &size, 20, true).isNull());
    ASSERT_TRUE(TestWait::until([&] { return changes > 0; }, 30000));
    const QImage tile = clip->thumbnailOfTime(1000, &size, 20, false);
    EXPECT_EQ(tile.size(), QSize(79, 49));
    // At 25 frames a second, 1000 ms is frame 25, the index read back from the tile.
    EXPECT_EQ(LumivarFixtures::indexOf(tile), 25);
    EXPECT_EQ(clip->getOriginSize(), QSize(160, 120));
    clip->UninitThumbDecode();
    NotificationCenter::defaultCenter().removeObserver(&changes);
    IM_SnapshotStreamMgr::commonSnapshotStreamMgr().removeStreamsOfMediaItem(item.get());
}

} // namespace
