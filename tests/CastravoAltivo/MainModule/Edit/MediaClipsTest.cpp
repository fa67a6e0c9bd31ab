/*
 * Exercises what a timeline hands out once it is reset to a probed media item: a video clip that
 * answers thumbnails and an audio clip that answers waveform peaks. In both cases decoding runs
 * behind the call, so the first answer may be empty. The video test waits for a notification
 * before it asks again, and the audio test repeats the query until data comes back.
 */
#include "MainModule/Edit/Trim/Timeline/Model/AudioClip.h"
#include "MainModule/Edit/Trim/Timeline/Model/CommonTimeline.h"
#include "MainModule/Edit/Trim/Timeline/Model/CommonTrack.h"
#include "MainModule/Edit/Trim/Timeline/Model/VideoClip.h"

#include "Lumivar/IM_SnapshotStreamMgr.h"
#include "Platform/NotificationCenter.h"
#include "Questrel/IM_MediaItem.h"

#include "support/LumivarFixtures.h"
#include "support/MediaFixtures.h"
#include "support/TestWait.h"

#include <gtest/gtest.h>

#include <algorithm>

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
    // The address of the local counter doubles as the observer's identity, and the lambda holds it
    // by reference. It therefore has to be unregistered before the test returns, as is done after
    // the checks.
    NotificationCenter::defaultCenter().addObserver(&changes, kThumbnailDataChangedNotification,
                                                    [&changes](const Notification&) { ++changes; });
    QSize size = clip->thumbnailRealSize(QSize(200, 100));
    EXPECT_EQ(size, QSize(79, 49));
    // No tile is decoded yet, so the null answer is expected; the wait that follows ends once a
    // change has been posted.
    EXPECT_TRUE(clip->thumbnailOfTime(1000, &size, 20, true).isNull());
    ASSERT_TRUE(TestWait::until([&] { return changes > 0; }, 30000));
    const QImage tile = clip->thumbnailOfTime(1000, &size, 20, false);
    EXPECT_EQ(tile.size(), QSize(79, 49));
    // Index 25 at 1000 ms means 40 ms a frame, which ties this number to the frame rate of the
    // indexed clip.
    EXPECT_EQ(LumivarFixtures::indexOf(tile), 25);
    EXPECT_EQ(clip->getOriginSize(), QSize(160, 120));
    clip->UninitThumbDecode();
    NotificationCenter::defaultCenter().removeObserver(&changes);
    IM_SnapshotStreamMgr::commonSnapshotStreamMgr().removeStreamsOfMediaItem(item.get());
}

TEST(AudioClip, SharesTheTracksWaveformAndAnswersItsPeaksOnceDecoded)
{
    MediaFixtures::Request tone;
    tone.video = false;
    tone.seconds = 2.0;
    tone.extension = QStringLiteral("m4a");
    const QString path = MediaFixtures::make(tone);
    ASSERT_FALSE(path.isEmpty());
    const auto item = LumivarFixtures::probed(path);
    ASSERT_FALSE(item->hasVideo());
    CommonTimeline timeline;
    timeline.resetMediaItem(item);
    const auto track = timeline.allTrack().value(0);
    ASSERT_TRUE(track);
    EXPECT_EQ(track->trackType(), CommonTrack::kTrackTypeAudio);
    const auto clip = std::dynamic_pointer_cast<AudioClip>(timeline.selectedClip());
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->clipType(), CommonClip::kClipTypeAudio);
    ASSERT_TRUE(clip->waveformPlot());
    EXPECT_EQ(clip->waveformPlot(), track->waveformPlot());
    // A copy must point at the same plot as the track; a second plot would mean a second decode of
    // the same sound.
    EXPECT_EQ(std::dynamic_pointer_cast<AudioClip>(clip->copy())->waveformPlot(), track->waveformPlot());

    QList<int> peaks;
    ASSERT_TRUE(TestWait::until(
        [&] {
            // An empty list means not decoded yet, so the query is also the poll condition, and
            // its last answer stays in peaks for the checks below.
            peaks = clip->audioSampleDataFromStartTime(500, 1500);
            return !peaks.isEmpty();
        },
        30000));
    // One byte per 10 ms of a tone that sounds throughout.
    EXPECT_NEAR(peaks.size(), 100, 1);
    // The asserted wait ended on a non-empty list, so dereferencing min_element and max_element is
    // valid here.
    EXPECT_GT(*std::min_element(peaks.cbegin(), peaks.cend()), 0);
    EXPECT_LE(*std::max_element(peaks.cbegin(), peaks.cend()), 255);
}

} // namespace
