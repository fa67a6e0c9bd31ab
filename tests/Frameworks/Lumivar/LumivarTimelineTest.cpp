/*
 * Checks by plain arithmetic how trim sections become one joined play timeline, and whether a
 * picture is shown, held or dropped at a given clock time. Items get literal sections and a four
 * second length, LumivarTimeline::of turns them into segments, and the tests ask for times in both
 * directions: positionOf goes from joined to source seconds, joinedOf goes back. The clock is
 * passed in as a number too, so each expected value can be worked out by hand.
 */
#include "Lumivar/LumivarTimeline.h"
#include "Lumivar/LumivarAVSync.h"

#include "Questrel/IM_MediaItem.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<IM_MediaItem> itemWithSections(const std::vector<std::pair<double, double>>& sections)
{
    auto item = std::make_shared<IM_MediaItem>(QStringLiteral("/clips/a.mp4"));
    item->setLength(4.0);
    for (const auto& [start, length] : sections) {
        item->addTrimSection(std::make_shared<TrimSection>(start, length));
    }
    return item;
}

} // namespace

TEST(LumivarTimeline, JoinsSectionsInListOrder)
{
    // Out of time order, one reaching past the end of the source, one empty.
    const auto item = itemWithSections({{2.0, 0.4}, {0.4, 0.4}, {3.8, 1.0}, {1.0, 0.0}});
    // The third section is cut at the end of the source, 4.0 - 3.8 = 0.2, and the empty one gives
    // no segment, so the joined length is 0.4 + 0.4 + 0.2 = 1.0.
    const LumivarTimeline timeline = LumivarTimeline::of(*item, 4.0, true);
    ASSERT_EQ(timeline.segments().size(), 3u);
    EXPECT_DOUBLE_EQ(timeline.length(), 1.0);

    struct Case {
        double joined;
        size_t segment;
        double source;
    };
    // A joined time on a border belongs to the later segment: 0.4 gives segment 1 at source 0.4.
    // Times outside the timeline are held to its ends, -3.0 to source 2.0 and 9.0 to source 4.0.
    for (const Case& c : {Case{0.0, 0, 2.0}, Case{0.39, 0, 2.39}, Case{0.4, 1, 0.4}, Case{0.79, 1, 0.79},
                          Case{0.8, 2, 3.8}, Case{1.0, 2, 4.0}, Case{-3.0, 0, 2.0}, Case{9.0, 2, 4.0}}) {
        const auto position = timeline.positionOf(c.joined);
        EXPECT_EQ(position.segment, c.segment) << c.joined;
        EXPECT_NEAR(position.source, c.source, 1e-9) << c.joined;
    }
    // Source times: inside a section, or the next section's start in time, or the end.
    for (const auto& [source, joined] : std::vector<std::pair<double, double>>{
             {2.2, 0.2}, {0.5, 0.5}, {0.0, 0.4}, {1.5, 0.0}, {2.5, 0.8}, {3.9, 0.9}}) {
        // Source 1.5 lies in a gap. The next section by time starts at 2.0, but that one is played
        // first, so the joined time is 0.0.
        EXPECT_NEAR(timeline.joinedOf(source), joined, 1e-9) << source;
    }
}

TEST(LumivarTimeline, WholeSourceWithoutSectionsOrOutsideJoinedMode)
{
    const auto none = itemWithSections({});
    const auto some = itemWithSections({{1.0, 1.0}});
    for (const LumivarTimeline& timeline :
         {LumivarTimeline::of(*none, 4.0, true), LumivarTimeline::of(*some, 4.0, false)}) {
        ASSERT_EQ(timeline.segments().size(), 1u);
        EXPECT_DOUBLE_EQ(timeline.length(), 4.0);
        EXPECT_DOUBLE_EQ(timeline.positionOf(2.5).source, 2.5);
        EXPECT_DOUBLE_EQ(timeline.joinedOf(2.5), 2.5);
    }
}

TEST(LumivarTimeline, AChapterPlaysItsOwnStretch)
{
    const auto chapter = itemWithSections({});
    chapter->setBegin(1.0);
    chapter->setLength(1.5);
    const LumivarTimeline timeline = LumivarTimeline::of(*chapter, 4.0, false);
    ASSERT_EQ(timeline.segments().size(), 1u);
    EXPECT_DOUBLE_EQ(timeline.length(), 1.5);
    EXPECT_DOUBLE_EQ(timeline.positionOf(0.0).source, 1.0);
    // Source 2.0 is one second past the chapter's begin of 1.0.
    EXPECT_DOUBLE_EQ(timeline.joinedOf(2.0), 1.0);
}

TEST(LumivarAVSync, DropsWaitsAndShowsAgainstTheClock)
{
    using LumivarAVSync::Decision;
    struct Case {
        double clock;
        double frame;
        std::optional<double> next;
        Decision expected;
    };
    const Case cases[] = {
        {1.000, 1.040, 1.080, Decision::Wait},        // early
        {1.000, 1.003, 1.043, Decision::Show},        // within the tick
        {1.050, 1.040, 1.080, Decision::Show},        // due, the next not yet
        {1.090, 1.040, 1.080, Decision::Drop},        // late: the next is due too
        {1.090, 1.040, std::nullopt, Decision::Show}, // late but nothing after it yet
        {0.000, 0.000, 0.040, Decision::Show},        // the first picture at the start
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LumivarAVSync::decide(c.clock, c.frame, c.next), c.expected) << c.clock << " " << c.frame;
    }
}
