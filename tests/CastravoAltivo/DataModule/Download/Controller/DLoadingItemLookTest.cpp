/*
 * Checks how the facts of a download task turn into what its row shows. A status number picks a
 * callback, and the callback together with the facts gives a look whose parts are optional: a part
 * without a value means the row keeps what it already shows there. Button sets and the speed-up
 * mark come straight from the status number. The functions under test take plain values, so no
 * widget or running task is needed.
 */
#include "DataModule/Download/Controller/DLoadingItemLook.h"
#include "DataModule/Download/Controller/DownloadingActionViewCtrl.h"

#include <gtest/gtest.h>

#include <optional>

using namespace DLoadingItemLookFor;

namespace {

// By default a quarter is done: 500,000 of 2,000,000 bytes gives "25.00%". The texts count in
// thousands, so these read as "500.0 KB" and "2.0 MB".
DLoadingTaskFacts facts(int32_t status, int64_t size = 2'000'000, int64_t done = 500'000)
{
    DLoadingTaskFacts f;
    f.status = status;
    f.mediaSize = size;
    f.downloadedSize = done;
    f.pageUrl = QStringLiteral("https://video.example/watch?v=1");
    return f;
}

} // namespace

// A task of each status as its row shows it: status line, buttons, bar and percent text.
TEST(DLoadingItemLook, EveryStatusAsTheRowShowsIt)
{
    // One row of expectations. An empty optional would stand for a part that the look leaves
    // alone, which differs from false, where the part is there and says to hide.
    struct Case {
        int32_t status;
        const char* text; // null: the line is hidden
        bool orange;
        bool clickable;
        int32_t buttons;
        std::optional<bool> barShown;
        bool indeterminate;
        std::optional<bool> percentShown;
        const char* percent;
    };
    const Case cases[] = {
        {0, "Waiting for analyz...", false, false, 0, true, false, false, nullptr},
        {1, "Analyzing...", false, false, 1, true, true, false, nullptr},
        {2, "Paused", false, false, 2, false, false, false, nullptr},
        {3, "Failed to download. Click to record it.", true, false, 3, false, false, false, nullptr},
        {4, "Waiting for download...", false, false, 0, true, false, true, "25.00%"},
        {5, "500.0 KB of 2.0 MB - 0 KB/S", false, false, 5, true, false, true, "25.00%"},
        {6, "500.0 KB of 2.0 MB - paused", false, false, 6, true, false, true, "25.00%"},
        {7, "Failed to download. Click to record it.", true, true, 7, false, false, false, nullptr},
        {8, nullptr, false, false, 8, true, true, false, nullptr},
        {9, nullptr, false, false, 8, true, true, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        const auto callback = callbackForStatus(c.status);
        // Stops the test here, because the callback is dereferenced two lines further on.
        ASSERT_TRUE(callback);
        DLoadingTaskFacts f = facts(c.status);
        const DLoadingItemLook look = DLoadingItemLookFor::look(*callback, f);
        ASSERT_TRUE(look.status);
        EXPECT_EQ(look.status->shown, c.text != nullptr);
        // A hidden status line has no expected text, colour or click, so these are compared for
        // shown lines alone.
        if (c.text) {
            EXPECT_EQ(look.status->text, QString::fromUtf8(c.text));
            EXPECT_EQ(look.status->orange, c.orange);
            EXPECT_EQ(look.status->clickable, c.clickable);
        }
        // The expected states run from 0 to 8, so -1 makes a missing state fail. The state is not
        // simply the status: 4 shares state 0 with status 0, and 9 shares state 8 with status 8.
        EXPECT_EQ(look.buttonsState.value_or(-1), c.buttons);
        EXPECT_EQ(look.bar.has_value(), c.barShown.has_value());
        if (look.bar && c.barShown) {
            EXPECT_EQ(look.bar->shown, *c.barShown);
            EXPECT_EQ(look.bar->indeterminate, c.indeterminate);
        }
        ASSERT_EQ(look.percent.has_value(), c.percentShown.has_value());
        if (look.percent) {
            EXPECT_EQ(look.percent->shown, *c.percentShown);
            // A null entry leaves the text unchecked; in this table that goes with a hidden
            // percent label.
            if (c.percent) {
                EXPECT_EQ(look.percent->text.value_or(QString()), QString::fromLatin1(c.percent));
            }
        }
    }
    // A status past the last known one has no callback, so a caller must test the result before
    // using it.
    EXPECT_FALSE(callbackForStatus(10));
}

TEST(DLoadingItemLook, UnknownSizeSpeedZeroAndTimeLeft)
{
    // Size unknown: an animated bar and the zero percent when the download starts, no percent
    // text while it runs or is paused.
    const DLoadingItemLook started = look(DLoadingCallback::DownloadStarted, facts(5, 0, 0));
    ASSERT_TRUE(started.bar && started.percent);
    EXPECT_TRUE(started.bar->indeterminate && started.bar->animated);
    // A size of 0 means unknown, and the percentage is then given as zero instead of being divided
    // out.
    EXPECT_EQ(started.percent->text.value_or(QString()), QStringLiteral("0.00%"));
    for (const DLoadingCallback callback : {DLoadingCallback::Downloading, DLoadingCallback::Paused}) {
        const DLoadingItemLook unsized = look(callback, facts(5, 0, 1000));
        ASSERT_TRUE(unsized.percent);
        EXPECT_FALSE(unsized.percent->shown);
        // No bar part at all, as opposed to a hidden bar: the animated one from the start of the
        // download stays in place.
        EXPECT_FALSE(unsized.bar);
    }
    // Speed 0 or nothing left: no time left.
    DLoadingTaskFacts running = facts(5);
    running.speed = 0;
    EXPECT_EQ(look(DLoadingCallback::Downloading, running).status->text, QStringLiteral("500.0 KB of 2.0 MB - 0 KB/S"));
    running.speed = 150'000;
    // 1,500,000 bytes are left, and at 150,000 a second that makes 10 seconds. With speed 0 the
    // whole remaining-time part, comma included, drops out.
    EXPECT_EQ(look(DLoadingCallback::Downloading, running).status->text,
              QStringLiteral("500.0 KB of 2.0 MB - 150 KB/S, About 10 seconds remaining"));
    // With 2000 of 2000 done the answer is an empty string, not "0 seconds". The next call has
    // bytes left but no speed to divide by.
    EXPECT_EQ(remainingTime(2000, 2000, 100), QString());
    EXPECT_EQ(remainingTime(0, 2000, 0), QString());
    // Reset in status 4 without a size keeps the bar and hides the text.
    const DLoadingItemLook waiting = look(DLoadingCallback::Reset, facts(4, 0, 0));
    EXPECT_FALSE(waiting.bar);
    ASSERT_TRUE(waiting.percent);
    EXPECT_FALSE(waiting.percent->shown);
    // Other statuses leave a reset row as it is.
    const DLoadingItemLook other = look(DLoadingCallback::Reset, facts(6));
    // The same callback that hid the percent text in status 4 leaves these parts without a value
    // in status 6, so the row is not redrawn from scratch.
    EXPECT_FALSE(other.status || other.buttonsState || other.bar);
}

TEST(DLoadingItemLook, AnalysisFailureOnALoginSiteLinksThePage)
{
    DLoadingTaskFacts f = facts(3);
    // This one flag changes both the wording and the click. The same failure without it offers no
    // link, as the second half shows.
    f.loginSite = true;
    const DLoadingItemLook login = look(DLoadingCallback::SniffingFailed, f);
    EXPECT_EQ(login.status->text, QStringLiteral("Failed to download. Play the video on your broswer and try again."));
    EXPECT_TRUE(login.status->clickable);
    EXPECT_EQ(login.status->click, DLoadingStatusClick::OpenPage);
    EXPECT_EQ(login.status->url, f.pageUrl);
    EXPECT_TRUE(login.setBrowserSafari);
    f.loginSite = false;
    const DLoadingItemLook plain = look(DLoadingCallback::SniffingFailed, f);
    EXPECT_FALSE(plain.status->clickable);
    // The address is filled in only together with a click that uses it.
    EXPECT_TRUE(plain.status->url.isEmpty());
    EXPECT_TRUE(plain.setBrowserSafari);
    // The title falls back to the page address.
    EXPECT_EQ(plain.title, f.pageUrl);
    f.mediaTitle = QStringLiteral("<b>clip</b>");
    // The title is handed on character for character, neither escaped nor stripped, so markup in
    // it is left for the label to deal with.
    EXPECT_EQ(look(DLoadingCallback::Paused, f).title, QStringLiteral("<b>clip</b>"));
}

TEST(DLoadingItemLook, ButtonsAndSpeedUpMarkByStatus)
{
    // Sets the buttons inside the row beside those of the action bar, because the two differ for
    // one status. In status 2 the row offers resume while the bar offers retry; in status 0 the
    // row offers pause and stop, the bar stop but no pause.
    struct Case {
        int32_t status;
        bool pause, resume, retry, stop;
        bool barDelete, barPause, barRetry, barResume, barStop;
        bool speedUp;
    };
    const Case cases[] = {
        {0, true, false, false, true, true, false, false, false, true, true},
        {1, true, false, false, true, true, false, false, false, true, true},
        {2, false, true, false, false, true, false, true, false, false, false},
        {3, false, false, true, false, true, false, false, false, false, false},
        {4, true, false, false, false, true, true, false, false, false, true},
        {5, true, false, false, false, true, true, false, false, false, true},
        {6, false, true, false, false, true, false, false, true, false, false},
        {7, false, false, true, false, true, false, false, false, false, false},
        {8, false, false, false, false, true, false, false, false, false, true},
        {9, false, false, false, false, true, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        const DLoadingRowButtons row = rowButtons(c.status);
        EXPECT_EQ(row.pause, c.pause);
        EXPECT_EQ(row.resume, c.resume);
        EXPECT_EQ(row.retry, c.retry);
        EXPECT_EQ(row.stop, c.stop);
        const DownloadingBarButtons bar = DownloadingActionViewCtrl::buttonsForTaskState(c.status);
        EXPECT_EQ(bar.deleteShown, c.barDelete);
        EXPECT_EQ(bar.pause, c.barPause);
        EXPECT_EQ(bar.retry, c.barRetry);
        EXPECT_EQ(bar.resume, c.barResume);
        EXPECT_EQ(bar.stop, c.barStop);
        // Both flags have to be true and the status has to allow it; the next two lines drop one
        // flag at a time, and the mark goes for each status.
        EXPECT_EQ(speedUpMarkShown(true, true, c.status), c.speedUp);
        EXPECT_FALSE(speedUpMarkShown(false, true, c.status));
        EXPECT_FALSE(speedUpMarkShown(true, false, c.status));
    }
    // An unknown status sets a flag that says to keep the buttons as they are, which is not the
    // same as hiding them all.
    EXPECT_TRUE(rowButtons(12).unchanged);
    EXPECT_TRUE(DownloadingActionViewCtrl::buttonsForTaskState(12).unchanged);
}
