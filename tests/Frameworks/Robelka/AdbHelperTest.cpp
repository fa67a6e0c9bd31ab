#include "Robelka/AdbHelper.h"

#include "support/StandinAdb.h"
#include "support/TestHome.h"

#include <QFile>

#include <gtest/gtest.h>

TEST(AdbHelper, SerialsAreCheckedBeforeAnythingRuns)
{
    StandinAdb adb;
    const struct {
        const char* serial;
        bool valid;
    } cases[] = {
        {"emulator-5554", true}, {"192.168.1.20:5555", true},
        {"R58M12ABCDE", true},   {"-s", false},
        {"a b", false},          {"x;reboot", false},
        {"$(id)", false},        {"", false},
        {"a/b", false},          {"é1", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AdbHelper::isValidSerial(QString::fromUtf8(c.serial)), c.valid) << c.serial;
    }
    const AdbHelper::Result refused =
        AdbHelper::run({QStringLiteral("shell"), QStringLiteral("true")}, QStringLiteral("x;reboot"));
    EXPECT_FALSE(refused.started);
    EXPECT_FALSE(refused.reason.isEmpty());
    EXPECT_TRUE(adb.calls().isEmpty());
}

TEST(AdbHelper, ShellWordsReachThePhoneAsTheyWere)
{
    StandinAdb adb;
    // Quotes, a semicolon, a command substitution, backticks and a backslash: if a shell split or
    // expanded any of it, stat would miss the file. The slash inside $(echo /) also makes this a
    // folder and a file below it.
    const QString hostile = QStringLiteral("/sdcard/it's a \"clip\"; rm -rf $(echo /) `x` \\n.mp4");
    TestHome::writeFile(adb.phoneRoot(QStringLiteral("S1")) + hostile, QByteArray(42, 'v'));
    const AdbHelper::Result stat = AdbHelper::run(
        AdbHelper::shellArguments({QStringLiteral("stat"), QStringLiteral("-c"), QStringLiteral("%s %F"), hostile}),
        QStringLiteral("S1"));
    ASSERT_TRUE(stat.ok()) << stat.error.toStdString();
    EXPECT_EQ(stat.output.trimmed(), QByteArray("42 regular file"));
    // adb got an argument list, never one command line.
    ASSERT_EQ(adb.calls().size(), 1);
    // Every word after shell is quoted on its own, because adb joins those words into one line for
    // the phone's shell.
    EXPECT_EQ(adb.calls().first(), (QStringList{QStringLiteral("-s"), QStringLiteral("S1"), QStringLiteral("shell"),
                                                QStringLiteral("'stat'"), QStringLiteral("'-c'"),
                                                QStringLiteral("'%s %F'"), AdbHelper::shellQuote(hostile)}));

    const QString local = TestHome::path() + QStringLiteral("/pulled");
    EXPECT_TRUE(AdbHelper::pull(QStringLiteral("S1"), hostile, local).ok());
    EXPECT_EQ(QFile(local).size(), 42);
    // Pull passes the path unquoted, as no shell on the phone parses it; added quotes would become
    // part of the name.
    EXPECT_EQ(adb.calls().last(),
              (QStringList{QStringLiteral("-s"), QStringLiteral("S1"), QStringLiteral("pull"), hostile, local}));
}

TEST(AdbHelper, EveryRunHasATimeOutAndAMissingAdbIsSaid)
{
    StandinAdb adb;
    AdbHelper::Options options;
    // 300 ms against a 20 second sleep, so the run can end in time only by being cut off.
    options.timeoutMs = 300;
    const AdbHelper::Result slow = AdbHelper::run(
        AdbHelper::shellArguments({QStringLiteral("sleep"), QStringLiteral("20")}), QStringLiteral("S1"), options);
    EXPECT_TRUE(slow.timedOut);
    EXPECT_FALSE(slow.ok());
    // A failed run never reads as the empty answer of a silent success.
    EXPECT_FALSE(
        AdbHelper::pipeExecuteCmd(AdbHelper::shellArguments({QStringLiteral("nosuchtool")}), QStringLiteral("S1"))
            .isEmpty());

    // With no executable at this path the run cannot start. The reason must mention adb, and
    // pipeExecuteCmd must return some text instead of an empty answer.
    AdbHelper::setAdbPath(TestHome::path() + QStringLiteral("/no-adb-here"));
    const AdbHelper::Result missing = AdbHelper::run({QStringLiteral("devices")}, QString());
    EXPECT_FALSE(missing.started);
    EXPECT_TRUE(missing.reason.contains(QStringLiteral("adb")));
    EXPECT_FALSE(AdbHelper::pipeExecuteCmd({QStringLiteral("devices")}, QString()).isEmpty());
}
