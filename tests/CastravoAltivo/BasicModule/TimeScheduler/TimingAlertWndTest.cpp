/*
 * Runs the TimingAlertWnd countdown by calling its tick by hand, then checks the label, the
 * buttons, the window and the code handed to the delegate. A countdown ends in one of three ways:
 * it runs past zero, Now is clicked, or Cancel is clicked, and only the first two report a code.
 * The same alert object is used again after it closes. A separate test covers the
 * TimeLabelFormatter limits.
 */
#include "BasicModule/TimeScheduler/TimingAlertWnd.h"
#include "BasicModule/TimeScheduler/TimeLabelFormatter.h"
#include "BasicModule/TimeScheduler/TimeSchedulerViewCtrl.h"
#include "BasicModule/TimeScheduler/TimingAlertWndDelegate.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/ThemeKit/ThemeManager.h"
#include "Foundation/UIManager/UIManager.h"

#include <QDialog>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class RecordingDelegate : public TimingAlertWndDelegate {
public:
    void excuteTaskRightNowByCode(int32_t code) override { codes.append(code); }
    QList<int32_t> codes;
};

class TimingAlertTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ThemeManager::share().setTheme(ThemeManager::darkTheme());
        UIManager::reloadConfigs();
        parent.resize(800, 600);
        parent.show();
        alert.setDelegate(&delegate);
    }

    // Declared before the alert, so it is destroyed after it and the alert never outlives its
    // parent window.
    QWidget parent;
    TimingAlertWnd alert;
    RecordingDelegate delegate;
};

} // namespace

// The ticks are driven by hand: the timer's own firing is not waited for.
TEST_F(TimingAlertTest, CountsDownFrom29AndActsOnThe31stTick)
{
    alert.countDownByCode(TimeSchedulerModeShutdown, 30, &parent);
    EXPECT_TRUE(alert.isCounting());
    EXPECT_TRUE(alert.window()->isVisible());
    EXPECT_EQ(alert.window()->windowModality(), Qt::WindowModal);
    EXPECT_EQ(alert.nowButton()->text(), QStringLiteral("Shutdown Now"));
    EXPECT_EQ(alert.cancelButton()->text(), QStringLiteral("Cancel"));
    // The now button stays right of Cancel after both fitted their titles.
    EXPECT_GT(alert.nowButton()->x(), alert.cancelButton()->geometry().right());

    // The tick lowers the count before it shows it, so 30 becomes 29 and the number 30 itself is
    // not seen here.
    alert.startCountingDown();
    EXPECT_EQ(alert.countDownLabel()->text(), QStringLiteral("Shutdown in 29 seconds."));
    // Ticks 2 to 30 are 29 more calls, which take the label from 29 down to 0.
    for (int tick = 2; tick <= 30; ++tick) {
        alert.startCountingDown();
    }
    EXPECT_EQ(alert.countDownLabel()->text(), QStringLiteral("Shutdown in 0 seconds."));
    // Reaching zero doesn't act yet; the user sees the zero for one whole tick.
    EXPECT_TRUE(delegate.codes.isEmpty());
    alert.startCountingDown();
    EXPECT_EQ(delegate.codes, QList<int32_t>{TimeSchedulerModeShutdown});
    EXPECT_FALSE(alert.isCounting());
    EXPECT_FALSE(alert.window()->isVisible());
}

TEST_F(TimingAlertTest, TextsByCodeAndCancelActsNever)
{
    const struct {
        int32_t code;
        const char* now;
        const char* label;
    } rows[] = {{TimeSchedulerModeSleep, "Sleep Now", "Sleep in 4 seconds."},
                {TimeSchedulerModeQuit, "Quit Now", "Quit Castravo in 4 seconds."}};
    for (const auto& row : rows) {
        // Started with 5, so one tick gives the 4 in the expected labels. The second round also
        // shows that a cancelled alert can start again with another code.
        alert.countDownByCode(row.code, 5, &parent);
        alert.startCountingDown();
        EXPECT_EQ(alert.nowButton()->text(), QLatin1String(row.now));
        EXPECT_EQ(alert.countDownLabel()->text(), QLatin1String(row.label));
        alert.clickCancelButton();
        EXPECT_FALSE(alert.isCounting());
        EXPECT_FALSE(alert.window()->isVisible());
    }
    // Checked after both rounds, so neither cancel may have reported a code.
    EXPECT_TRUE(delegate.codes.isEmpty());

    // Reused after a cancel; Now acts at once.
    alert.countDownByCode(TimeSchedulerModeQuit, 30, &parent);
    alert.clickNowButton();
    EXPECT_EQ(delegate.codes, QList<int32_t>{TimeSchedulerModeQuit});
    EXPECT_FALSE(alert.window()->isVisible());
}

TEST(TimeLabelFormatter, TwoDigitsWithinTheLimits)
{
    TimeLabelFormatter formatter;
    EXPECT_EQ(formatter.minIntValue(), 0);
    EXPECT_EQ(formatter.maxIntValue(), 60);
    // Lowers the limit from 60 to 59, which is why "59" passes below and "60" doesn't.
    formatter.setMaxIntValue(59);
    const struct {
        const char* text;
        bool accepted;
    } rows[] = {
        {"", true},    {"7", true},  {"75", false},  {"59", true}, {"60", false},
        {"5a", false}, {"x", false}, {"123", false}, {"00", true}, {"-1", false},
    };
    for (const auto& row : rows) {
        QString text = QLatin1String(row.text);
        // validate() takes the text and the cursor by non-const reference, so both need variables
        // of their own. The cursor stands at the end, as after typing.
        int pos = int(text.size());
        // Only Acceptable counts as accepted; an Intermediate result would count as refused. "75"
        // fails by value, "123" has too many digits, and "00" passes as 0.
        EXPECT_EQ(formatter.validate(text, pos) == QValidator::Acceptable, row.accepted) << row.text;
    }
    // With a minimum of 10 the empty text, accepted above while the minimum was 0, is now too low.
    formatter.setMinIntValue(10);
    EXPECT_FALSE(formatter.isPartialStringValid(QString())); // an empty field counts 0
    EXPECT_EQ(formatter.stringForObjectValue(QStringLiteral("12")), QStringLiteral("12"));
    // A value that is not a string gives a null string, even when the number lies within the
    // limits.
    EXPECT_TRUE(formatter.stringForObjectValue(12).isNull());
}
