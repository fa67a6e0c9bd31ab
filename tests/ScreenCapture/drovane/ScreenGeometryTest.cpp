// Which display an index chooses and which rectangle a crop grabs, where the server's own order
// cannot show it (it lists its primary monitor first).

#include "drovane/ScreenGeometry.h"

#include <gtest/gtest.h>

// The seven cases pair an index with a primary. {1, 2, 1824} shows that an index inside the list
// wins over the primary. In {1, 3, 800} the index is one past the end and the primary takes over.
// In {7, 5, 0} the primary is out of range as well, which counts the same as -1, so display 0 is
// taken.
TEST(DrovaneGeometry, AnIndexOutsideTheListTakesThePrimaryDisplayElseTheFirst)
{
    const std::vector<DisplayBounds> displays{{0, 0, 800, 600}, {800, 0, 1024, 768}, {1824, 0, 640, 480}};
    struct Case {
        int primary;
        int index;
        int expectedX;
    };
    const Case cases[] = {{1, 0, 0}, {1, 2, 1824}, {1, 3, 800}, {1, -1, 800}, {-1, 3, 0}, {-1, -1, 0}, {7, 5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "primary " << c.primary << " index " << c.index);
        EXPECT_EQ(ScreenGeometry::ChooseDisplay(displays, c.primary, c.index).x, c.expectedX);
    }
}

TEST(DrovaneGeometry, ACropIsGrabbedWithinItsDisplayOrRefused)
{
    const DisplayBounds display{960, 0, 960, 1080};
    struct Case {
        tagRECT crop;
        bool grabbed;
        DisplayBounds grab;
    };
    // Right and bottom are inclusive: 100 to 739 is 640 columns, and the display's own x of 960
    // moves the left edge to 1060. An all-zero crop completes to the whole display. Column 959 is
    // the last one, so a right edge of 960 is refused, as is a right edge left of the left one.
    const Case cases[] = {
        {{0, 0, 0, 0}, true, {960, 0, 960, 1080}},
        {{100, 50, 739, 529}, true, {1060, 50, 640, 480}},
        {{959, 1079, 959, 1079}, true, {1919, 1079, 1, 1}},
        {{0, 0, 960, 99}, false, {}},
        {{0, 0, 99, 1080}, false, {}},
        {{-1, 0, 99, 99}, false, {}},
        {{100, 100, 99, 199}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.crop.left << "," << c.crop.top << "," << c.crop.right << ","
                                        << c.crop.bottom);
        DisplayBounds grab{};
        const tagRECT completed = ScreenGeometry::CompleteCrop(c.crop, display);
        ASSERT_EQ(ScreenGeometry::GrabRectangle(completed, display, &grab), c.grabbed);
        if (c.grabbed) {
            EXPECT_EQ(grab.x, c.grab.x);
            EXPECT_EQ(grab.y, c.grab.y);
            EXPECT_EQ(grab.width, c.grab.width);
            EXPECT_EQ(grab.height, c.grab.height);
        }
    }
}
