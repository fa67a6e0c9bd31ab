#include "BasicModule/ComponentManager/UpdateChecker.h"
#include "BasicModule/ComponentManager/ZTComponentManager.h"
#include "BasicModule/MessageBox/MGMessageBox.h"
#include "Foundation/Common/CommonConstants.h"
#include "Platform/PropertyList.h"
#include "Platform/UserDefaults.h"

#include "support/LoopbackHttpServer.h"
#include "support/ModalWait.h"
#include "support/TestHome.h"
#include "support/TestWait.h"

#include <QDateTime>
#include <QDir>
#include <QLabel>

#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

using Schedule = ZTComponentManager::Schedule;

namespace {

// The application's Info.plist names `feed` as its update feed (none when empty). A new folder
// each time, as each Info.plist is read once per path.
void useFeed(const QString& feed)
{
    static int count = 0;
    const QString folder = TestHome::path() + QStringLiteral("/resources%1").arg(++count);
    QDir().mkpath(folder);
    QVariantMap values;
    if (!feed.isEmpty()) {
        values.insert(kInfoPlistUpdateFeedURL, feed);
    }
    ASSERT_TRUE(PropertyList::writeFile(folder + QStringLiteral("/Info.plist"), values));
    qputenv("CASTRAVO_RESOURCES", folder.toUtf8());
}

// Puts the resources folder back when the test ends, for the tests that read the shipped ones.
struct RestoreResources {
    const QByteArray saved = qgetenv("CASTRAVO_RESOURCES");
    ~RestoreResources() { qputenv("CASTRAVO_RESOURCES", saved); }
};

LoopbackHttpServer::Response feedAnswer(int status, const QByteArray& body)
{
    LoopbackHttpServer::Response response;
    response.status = status;
    response.body = body;
    return response;
}

} // namespace

TEST(UpdateSchedule, TheSwitchThePreferenceAndTheFirstDayDecide)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDateTime today = now.addSecs(-3600);
    const QDateTime lastWeek = now.addDays(-7);
    const Schedule own{false, 12345};
    const struct {
        QVariant disableUpdate;
        int64_t preference;
        QDateTime firstDay;
        Schedule expected;
    } rows[] = {
        {QVariant(), 3, lastWeek, {false, 12345}},                          // no switch: no automatic checks
        {QVariant(true), 2, lastWeek, {false, 12345}},                      // switched off
        {QVariant(false), 1, lastWeek, {false, 12345}},                     // the user said never
        {QVariant(false), 2, lastWeek, {true, ZTComponentManager::kDaily}}, //
        {QVariant(false), 3, lastWeek, {true, ZTComponentManager::kWeekly}},
        {QVariant(false), 4, lastWeek, {true, ZTComponentManager::kMonthly}},
        {QVariant(false), 0, today, {true, ZTComponentManager::kWeekly}}, // the first day: weekly
        {QVariant(false), 0, lastWeek, {true, 12345}},                    // later: the checker's own interval
        {QVariant(), 0, today, {false, ZTComponentManager::kWeekly}},     // the switch wins over the first day
    };
    for (const auto& row : rows) {
        const Schedule got = ZTComponentManager::scheduleFor(row.disableUpdate, row.preference, row.firstDay, now, own);
        EXPECT_EQ(got.automatic, row.expected.automatic)
            << row.preference << " " << qPrintable(row.disableUpdate.toString());
        EXPECT_EQ(got.interval, row.expected.interval)
            << row.preference << " " << qPrintable(row.disableUpdate.toString());
    }
}

TEST(UpdateChecker, TheFeedTellsNewerUpToDateOrFailed)
{
    const RestoreResources restore;
    EXPECT_LT(UpdateChecker::compareVersions(QStringLiteral("0.1.0"), QStringLiteral("0.10")), 0);
    EXPECT_EQ(UpdateChecker::compareVersions(QStringLiteral("1.2"), QStringLiteral("1.2.0")), 0);
    EXPECT_GT(UpdateChecker::compareVersions(QStringLiteral("10.0"), QStringLiteral("9.9.9")), 0);

    QByteArray feed = R"({"version": "99.0.1"})";
    LoopbackHttpServer server([&feed](const LoopbackHttpServer::Request&) { return feedAnswer(200, feed); });
    useFeed(server.url(QStringLiteral("/feed")));

    UpdateChecker checker;
    UpdateChecker::Answer answer;
    bool done = false;
    checker.fetch([&](const UpdateChecker::Answer& got) {
        answer = got;
        done = true;
    });
    ASSERT_TRUE(TestWait::until([&] { return done; }, 10000));
    EXPECT_EQ(answer.result, UpdateChecker::Result::Newer);
    EXPECT_EQ(answer.version, QStringLiteral("99.0.1"));
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].method, "GET"); // it only looks: nothing is posted or fetched besides

    EXPECT_EQ(UpdateChecker::answerFor(200, R"({"version": "0.0.1"})", QStringLiteral("0.1.0")).result,
              UpdateChecker::Result::UpToDate);
    EXPECT_EQ(UpdateChecker::answerFor(404, R"({"version": "9.0"})", QStringLiteral("0.1.0")).result,
              UpdateChecker::Result::Failed);
    EXPECT_EQ(UpdateChecker::answerFor(200, R"({"version": "rm -rf"})", QStringLiteral("0.1.0")).result,
              UpdateChecker::Result::Failed);
}

// Automatic checks are armed one interval after the last answered one, also for intervals a timer
// cannot hold at once (a month); a check that gets no answer is asked again a day later, not
// within the hour; without a feed none is armed.
TEST(UpdateChecker, LongIntervalsAreArmedAndAFailureWaitsADay)
{
    const RestoreResources restore;
    LoopbackHttpServer server([](const LoopbackHttpServer::Request&) { return feedAnswer(404, "gone"); });
    useFeed(server.url(QStringLiteral("/feed")));
    const QDateTime recent = QDateTime::currentDateTimeUtc().addSecs(-3600);
    UserDefaults::standard().setObject(recent, UpdateChecker::kLastCheckKey);
    for (const int64_t interval :
         {ZTComponentManager::kDaily, ZTComponentManager::kWeekly, ZTComponentManager::kMonthly}) {
        UpdateChecker checker;
        checker.setUpdateCheckInterval(interval);
        checker.setAutomaticallyChecksForUpdates(true);
        EXPECT_TRUE(checker.isArmed()) << interval;
        EXPECT_LE(std::abs(checker.nextCheckTime().secsTo(recent.addSecs(interval))), 1) << interval;
        EXPECT_GT(checker.armedStepMs(), 0) << interval;
        EXPECT_LE(checker.armedStepMs(), UpdateChecker::kStepSeconds * 1000) << interval;
    }

    // A weekly check that is due, and gets no answer.
    const QDateTime lastWeek = QDateTime::currentDateTimeUtc().addDays(-8);
    UserDefaults::standard().setObject(lastWeek, UpdateChecker::kLastCheckKey);
    UpdateChecker checker;
    checker.setUpdateCheckInterval(ZTComponentManager::kWeekly);
    checker.setAutomaticallyChecksForUpdates(true);
    const QDateTime asked = QDateTime::currentDateTimeUtc();
    checker.automaticCheck();
    ASSERT_TRUE(TestWait::until([&] { return checker.nextCheckTime().isValid(); }, 30000));
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(checker.isArmed());
    EXPECT_LE(std::abs(checker.nextCheckTime().secsTo(asked.addSecs(UpdateChecker::kRetrySeconds))), 5);
    EXPECT_LE(
        std::abs(UserDefaults::standard().objectForKey(UpdateChecker::kLastCheckKey).toDateTime().secsTo(lastWeek)),
        1); // an unanswered check is not a check

    useFeed(QString());
    UpdateChecker unset;
    unset.setAutomaticallyChecksForUpdates(true);
    EXPECT_FALSE(unset.isArmed());
    EXPECT_FALSE(unset.nextCheckTime().isValid());
}

// The manual check without a feed says so; a newer version found automatically shows the same
// box as the manual check.
TEST(UpdateChecker, WhatTheMessageBoxesSay)
{
    const RestoreResources restore;
    const auto boxText = [](const std::function<void()>& ask) {
        QString shown;
        ModalWait::whenShown<MGMessageBox>([&shown](MGMessageBox& box) {
            shown = box.messageField()->text();
            box.done(2);
        });
        ask();
        TestWait::until([&] { return !shown.isEmpty(); }, 30000);
        return shown;
    };
    useFeed(QString());
    UpdateChecker checker;
    EXPECT_EQ(boxText([&] { checker.checkForUpdates(); }),
              QStringLiteral("Update checks are not set up in this build."));

    LoopbackHttpServer server(
        [](const LoopbackHttpServer::Request&) { return feedAnswer(200, R"({"version": "99.0.1"})"); });
    useFeed(server.url(QStringLiteral("/feed")));
    int told = 0;
    QObject::connect(&checker, &UpdateChecker::newerVersionFound, [&told] { ++told; });
    EXPECT_EQ(boxText([&] { checker.automaticCheck(); }), QStringLiteral("Castravo Altivo 99.0.1 is available."));
    EXPECT_EQ(told, 1);
}
