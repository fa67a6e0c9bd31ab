/*
 * Checks the timeline model that mirrors an item's trim sections as clips laid end to end.
 * Sections are given in seconds and clips are read back in milliseconds. Most edits run from a
 * table: load an item, apply one edit, then compare every clip and confirm that it shares the
 * item's own section object instead of a copy. Separate tests cover the state between the two
 * halves of a move, the delegate's notices, and the trim limits of a single clip.
 */
#include "MainModule/Edit/Trim/Timeline/Model/CommonTimeline.h"
#include "MainModule/Edit/Trim/Timeline/Model/CommonClip.h"
#include "MainModule/Edit/Trim/Timeline/Model/CommonTimelineDelegate.h"
#include "MainModule/Edit/Trim/Timeline/Model/CommonTrack.h"

#include "Questrel/IM_MediaItem.h"
#include "Questrel/TrimSection.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

// What one clip should be: its section's start in the source, where it lies, how long, focused.
struct ClipState {
    // Milliseconds in the source media, whereas `position` is the place on the timeline.
    int64_t start;
    int64_t position;
    int64_t duration;
    bool focus;
};

// Everything is in seconds. The length is set before the sections are added; an empty list leaves
// it to the timeline to make one.
std::shared_ptr<IM_MediaItem> videoItem(double lengthSeconds, const std::vector<std::pair<double, double>>& sections)
{
    auto item = std::make_shared<IM_MediaItem>();
    item->setHasVideo(true);
    item->setLength(lengthSeconds);
    for (const auto& [start, length] : sections) {
        item->addTrimSection(std::make_shared<TrimSection>(start, length));
    }
    return item;
}

// The clips, and that clip i wraps the item's own record i.
std::vector<ClipState> clipsOf(const CommonTimeline& timeline, const IM_MediaItem& item)
{
    std::vector<ClipState> states;
    const auto* clips = timeline.allClipByTrackType(timeline.mediaTrackType(), 0);
    // A timeline without a loaded item has no track, so the result is empty rather than a crash.
    if (!clips) {
        return states;
    }
    EXPECT_EQ(clips->size(), item.trimSections().size());
    for (qsizetype i = 0; i < clips->size(); ++i) {
        const auto& clip = clips->at(i);
        // Keeps at() in range when the counts differ; the size check above has already reported
        // that as a failure.
        if (i < item.trimSections().size()) {
            // Compares the pointers: an equal but separate section would let edits to the clip
            // miss the item.
            EXPECT_EQ(clip->trimSection(), item.trimSections().at(i)) << "clip " << i << " holds a copy";
        }
        states.push_back({clip->clipStartTime(), clip->position(), clip->duration(), clip->focus()});
    }
    return states;
}

// EXPECT_EQ on vectors of ClipState needs this, and compares the elements one by one.
bool operator==(const ClipState& a, const ClipState& b)
{
    return a.start == b.start && a.position == b.position && a.duration == b.duration && a.focus == b.focus;
}

// Found by googletest through the argument's type, so a failed case prints readable values instead
// of raw bytes.
void PrintTo(const ClipState& s, std::ostream* os)
{
    *os << "{start " << s.start << ", at " << s.position << ", " << s.duration << " ms" << (s.focus ? ", focus}" : "}");
}

void focusOnly(CommonTimeline& timeline, std::initializer_list<int> indexes)
{
    // Loading focuses the first clip, so the old focus has to go before the wanted indexes are
    // set.
    timeline.resetAllFocusClips();
    for (int index : indexes) {
        timeline.setIndexClipFocus(index, true, timeline.mediaTrackType(), 0, false);
    }
}

// Needs a loaded item, since the clip list is a null pointer before that, and an index within the
// list.
std::shared_ptr<CommonClip> clipAt(const CommonTimeline& timeline, int index)
{
    return timeline.allClipByTrackType(timeline.mediaTrackType(), 0)->at(index);
}

// Four 10 s sections spread over a 100 s item, so a clip is known by its source start.
const std::vector<std::pair<double, double>> kFourTens{{0, 10}, {20, 10}, {40, 10}, {60, 10}};

// `itemLength` and `sections` are seconds, `expected` is milliseconds. `edit` runs once on the
// freshly loaded timeline, whose first clip has the focus.
struct EditCase {
    const char* name;
    double itemLength;
    std::vector<std::pair<double, double>> sections;
    std::function<void(CommonTimeline&)> edit;
    std::vector<ClipState> expected;
};

void PrintTo(const EditCase& c, std::ostream* os)
{
    *os << c.name;
}

class CommonTimelineEdits : public ::testing::TestWithParam<EditCase> {};

TEST_P(CommonTimelineEdits, leaveClipsAndItemInStep)
{
    const EditCase& c = GetParam();
    const auto item = videoItem(c.itemLength, c.sections);
    CommonTimeline timeline;
    timeline.resetMediaItem(item);
    c.edit(timeline);
    // clipsOf() also compares the count with the item's sections, so a section that the timeline
    // skips must be gone from the item as well.
    EXPECT_EQ(clipsOf(timeline, *item), c.expected);
}

// Expected rows read source start, position, duration, focus. Positions add up exact lengths
// before truncating: three sections of 1000.5 ms start at 0, 1000 and 2001, though each shows 1000
// ms. Trims are clamped: a clip from 2 s moved by -5000 stops at source 0 and grows to 12000, and
// a trim of 20000 stops with 40 ms left, at 11960.
const EditCase kEditCases[] = {
    {"LoadWithoutSectionsMakesOneOverTheWholeItem", 12.345, {}, [](CommonTimeline&) {}, {{0, 0, 12345, true}}},
    {"LoadLaysClipsAtTheRunningTotalOfExactLengths",
     10,
     {{0, 1.0005}, {2, 1.0005}, {4, 1.0005}},
     [](CommonTimeline&) {},
     {{0, 0, 1000, true}, {2000, 1000, 1000, false}, {4000, 2001, 1000, false}}},
    {"SplitOnTheStartDoesNothing",
     100,
     {{0, 10}},
     [](CommonTimeline& t) { t.splitFocusClipsAtPosition(0, false); },
     {{0, 0, 10000, true}}},
    {"SplitOnTheEndDoesNothing",
     100,
     {{0, 10}},
     [](CommonTimeline& t) { t.splitFocusClipsAtPosition(10000, false); },
     {{0, 0, 10000, true}}},
    {"SplitOneMsInsideMakesAOneMsFirstPartAndFocusesTheCopy",
     100,
     {{0, 10}, {20, 10}},
     [](CommonTimeline& t) { t.splitFocusClipsAtPosition(1, false); },
     {{0, 0, 1, false}, {1, 1, 9999, true}, {20000, 10000, 10000, false}}},
    {"SplitSkipsAnUnfocusedClip",
     100,
     {{0, 10}, {20, 10}},
     [](CommonTimeline& t) { t.splitFocusClipsAtPosition(15000, false); },
     {{0, 0, 10000, true}, {20000, 10000, 10000, false}}},
    {"LeftTrimStopsAtTheSourceStartAndPushesTheFollowers",
     100,
     {{2, 10}, {20, 10}},
     [](CommonTimeline& t) { t.leftTrimClip(clipAt(t, 0), -5000); },
     {{0, 0, 12000, true}, {20000, 12000, 10000, false}}},
    {"LeftTrimLeavesAtLeastFortyMs",
     100,
     {{2, 10}, {20, 10}},
     [](CommonTimeline& t) { t.leftTrimClip(clipAt(t, 0), 20000); },
     {{11960, 0, 40, true}, {20000, 40, 10000, false}}},
    {"RightTrimStopsAtTheItemsEnd",
     30,
     {{0, 10}, {20, 5}},
     [](CommonTimeline& t) { t.rightTrimClip(clipAt(t, 1), 60000); },
     {{0, 0, 10000, true}, {20000, 10000, 10000, false}}},
    {"RightTrimLeavesAtLeastFortyMs",
     100,
     {{0, 10}, {20, 10}},
     [](CommonTimeline& t) { t.rightTrimClip(clipAt(t, 0), -20000); },
     {{0, 0, 40, true}, {20000, 40, 10000, false}}},
    {"DeleteTheMiddleClipClosesTheGap",
     100,
     {{0, 10}, {20, 10}, {40, 10}},
     [](CommonTimeline& t) {
         // With the middle clip gone, the third moves from 20000 to 10000 and nothing has the
         // focus.
         focusOnly(t, {1});
         t.deleteFocusClips();
     },
     {{0, 0, 10000, false}, {40000, 10000, 10000, false}}},
    {"MoveIntoTheFirstHalfGoesBefore",
     100,
     {{0, 10}, {20, 10}, {40, 10}},
     [](CommonTimeline& t) {
         // The clip lay at 20000, so -19000 puts it at 1000. That is in the first half of the clip
         // now at 0 to 10000, so it goes before it.
         focusOnly(t, {2});
         t.removeFocusClipsFromTimeline();
         t.moveFocusClipsOffSetTime(-19000, 0);
     },
     {{40000, 0, 10000, true}, {0, 10000, 10000, false}, {20000, 20000, 10000, false}}},
    {"MoveIntoTheSecondHalfGoesAfter",
     100,
     {{0, 10}, {20, 10}, {40, 10}},
     [](CommonTimeline& t) {
         // From 0 to 6000, which is past the middle, 5000, of the first remaining clip, so it goes
         // after it.
         focusOnly(t, {0});
         t.removeFocusClipsFromTimeline();
         t.moveFocusClipsOffSetTime(6000, 0);
     },
     {{20000, 0, 10000, false}, {0, 10000, 10000, true}, {40000, 20000, 10000, false}}},
    {"MoveOntoTheEndOfTheLastClipGoesLast",
     100,
     {{0, 10}, {20, 10}, {40, 10}},
     [](CommonTimeline& t) {
         // The two remaining clips end at 20000, exactly where the moved one lands, so it is
         // appended.
         focusOnly(t, {0});
         t.removeFocusClipsFromTimeline();
         t.moveFocusClipsOffSetTime(20000, 0);
     },
     {{20000, 0, 10000, false}, {40000, 10000, 10000, false}, {0, 20000, 10000, true}}},
    {"MovingSeveralFocusesOnlyTheLast",
     100,
     {{0, 10}, {20, 10}, {40, 10}},
     [](CommonTimeline& t) {
         // Both moved clips keep their order after the one that stayed, and of the two only the
         // second ends up focused.
         focusOnly(t, {0, 1});
         t.removeFocusClipsFromTimeline();
         t.moveFocusClipsOffSetTime(10000, 0);
     },
     {{40000, 0, 10000, false}, {0, 10000, 10000, false}, {20000, 20000, 10000, true}}},
    {"MovingClipsThatWereNotNeighboursLaysThemEndToEnd",
     100,
     kFourTens,
     [](CommonTimeline& t) {
         // They lay at 0 and 20000 with another clip between them. After the move they follow each
         // other at 20000 and 30000, without the old gap.
         focusOnly(t, {0, 2});
         t.removeFocusClipsFromTimeline();
         t.moveFocusClipsOffSetTime(20000, 0);
     },
     {{20000, 0, 10000, false}, {60000, 10000, 10000, false}, {0, 20000, 10000, false}, {40000, 30000, 10000, true}}},
    {"MoveWithoutAFirstHalfDoesNothing",
     100,
     {{0, 10}, {20, 10}},
     [](CommonTimeline& t) { t.moveFocusClipsOffSetTime(5000, 0); },
     {{0, 0, 10000, true}, {20000, 10000, 10000, false}}},
    {"FocusOutsideTheListChangesNothing",
     100,
     {{0, 10}, {20, 10}},
     [](CommonTimeline& t) {
         // Two clips have the indexes 0 and 1, so 2 is one past the end. Neither call may clear
         // the focus already set.
         t.setIndexClipFocus(2, true, 0, 0, true);
         t.setIndexClipFocus(-1, true, 0, 0, true);
     },
     {{0, 0, 10000, true}, {20000, 10000, 10000, false}}},
    {"AnItemOfLengthZeroLoadsOneEmptyClip", 0, {}, [](CommonTimeline&) {}, {{0, 0, 0, true}}},
    {"SectionsOutsideTheItemAreSkippedAndLeaveIt",
     10,
     {{2, 3}, {8, 5}, {20, 1}},
     [](CommonTimeline&) {},
     {{2000, 0, 3000, true}}},
};

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, CommonTimelineEdits, ::testing::ValuesIn(kEditCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CommonTimeline, moveTakesTheSectionsOutOfTheItemUntilItsSecondHalf)
{
    const auto item = videoItem(100, kFourTens);
    CommonTimeline timeline;
    timeline.resetMediaItem(item);
    focusOnly(timeline, {1, 3});
    // The first half of a move: it takes the focused clips off the track and their sections out of
    // the item, and holds them in movedClips() until moveFocusClipsOffSetTime() puts them back.
    timeline.removeFocusClipsFromTimeline();
    ASSERT_EQ(timeline.movedClips().size(), 2);
    EXPECT_EQ(item->trimSections().size(), 2);
    // The moved clips keep their old places for the second half; the rest close up.
    EXPECT_EQ(timeline.movedClips().at(0)->position(), 10000);
    EXPECT_EQ(timeline.movedClips().at(1)->position(), 30000);
    EXPECT_EQ(clipsOf(timeline, *item), (std::vector<ClipState>{{0, 0, 10000, false}, {40000, 10000, 10000, false}}));
    // Only the clips still on the track count, two of 10000 each.
    EXPECT_EQ(timeline.timelineLength(), 20000);
}

TEST(CommonTimeline, lengthSelectionAndOwner)
{
    CommonTimeline timeline;
    EXPECT_EQ(timeline.timelineLength(), 0);
    EXPECT_TRUE(timeline.allTrack().isEmpty());
    EXPECT_EQ(timeline.allClipByTrackType(0, 0), nullptr);

    const auto item = videoItem(100, {{0, 10}, {20, 10}});
    timeline.resetMediaItem(item);
    EXPECT_EQ(timeline.timelineLength(), 20000);
    EXPECT_EQ(timeline.allClipByTrackType(2, 0), nullptr);
    EXPECT_EQ(timeline.selectedClip(), clipAt(timeline, 0));
    focusOnly(timeline, {0, 1});
    // With two clips focused there is no single selection, so the result is null rather than the
    // first of them.
    EXPECT_EQ(timeline.selectedClip(), nullptr);
    EXPECT_EQ(timeline.ownerOfClip(clipAt(timeline, 1)), timeline.allTrack().first());
}

// Reads the timeline from inside the notice, as a real listener does. It keeps a reference, so the
// timeline must outlive it.
class ReadingDelegate : public CommonTimelineDelegate {
public:
    explicit ReadingDelegate(CommonTimeline& timeline) : m_timeline(timeline) {}
    void commonTimelineDataChanged(bool needPlay) override
    {
        // The trim window's rebuild asks for the length while the delete still holds the lock.
        notices.push_back({needPlay, m_timeline.timelineLength()});
    }
    // Each entry pairs the needPlay flag with the length seen at that moment.
    std::vector<std::pair<bool, int64_t>> notices;

private:
    CommonTimeline& m_timeline;
};

TEST(CommonTimeline, changeNoticesFollowSplitAndDeleteAndMayReadTheLength)
{
    const auto item = videoItem(100, {{0, 10}, {20, 10}});
    CommonTimeline timeline;
    ReadingDelegate delegate(timeline);
    timeline.setDelegate(&delegate);
    timeline.resetMediaItem(item);

    timeline.splitFocusClipsAtPosition(0, true); // nothing split, still told
    timeline.splitFocusClipsAtPosition(4000, false);
    timeline.deleteFocusClips();
    timeline.leftTrimClip(clipAt(timeline, 0), 1000); // trims tell nothing
    // Loading has sent no notice. The split at 4000 focuses the later part, 6000 ms long, and
    // leaves the total at 20000; deleting that part gives 14000.
    EXPECT_EQ(delegate.notices, (std::vector<std::pair<bool, int64_t>>{{true, 20000}, {false, 20000}, {false, 14000}}));
}

TEST(CommonClip, copyIsIndependentAndEditsWriteThroughToTheItem)
{
    const auto item = videoItem(100, {{5, 10}});
    item->setDstTitle(QStringLiteral("Holiday"));
    CommonTimeline timeline;
    timeline.resetMediaItem(item);
    const auto clip = clipAt(timeline, 0);
    EXPECT_EQ(clip->name(), QStringLiteral("Holiday"));
    // The clip covers 5 s to 15 s of 100 s and must keep 40 ms. The left edge may move by 10000 -
    // 40 = 9960 at most, or back by 5000 to the source's start; the right edge by 100000 - 15000 =
    // 85000, or back by 9960.
    EXPECT_EQ(clip->maxLeftTrim(), 9960);
    EXPECT_EQ(clip->minLeftTrim(), -5000);
    EXPECT_EQ(clip->maxRightTrim(), 85000);
    EXPECT_EQ(clip->minRightTrim(), -9960);

    const auto copy = clip->copy();
    EXPECT_NE(copy->trimSection(), clip->trimSection());
    EXPECT_EQ(copy->clipType(), CommonClip::kClipTypeVideo);
    EXPECT_TRUE(copy->focus());
    // The copy has its own section, so its new end must not reach the original, which still ends
    // at 15000.
    copy->setClipEndTime(6000);
    EXPECT_EQ(clip->clipEndTime(), 15000);

    clip->setClipStartTime(7000);
    EXPECT_DOUBLE_EQ(item->trimSections().at(0)->start(), 7.0);
    EXPECT_DOUBLE_EQ(item->trimSections().at(0)->end(), 15.0);

    // The section runs from 3 s to 7 s. Without a type the start reads as 0, not 3000, while the
    // end is still read from the section.
    CommonClip untyped(item, std::make_shared<TrimSection>(3, 4));
    untyped.setClipStartTime(1000); // only video and audio clips move their start
    EXPECT_EQ(untyped.clipStartTime(), 0);
    EXPECT_EQ(untyped.clipEndTime(), 7000);
    EXPECT_TRUE(untyped.image().isNull());
}

} // namespace
