#include "BasicModule/ComponentManager/UpdateChecker.h"
#include "BasicModule/ComponentManager/ZTComponentManager.h"
#include "Foundation/Common/CommonConstants.h"
#include "Platform/PropertyList.h"

#include "support/LoopbackHttpServer.h"
#include "support/TestHome.h"
#include "support/TestWait.h"

#include <QDateTime>
#include <QDir>

#include <gtest/gtest.h>

using Schedule = ZTComponentManager::Schedule;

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
    EXPECT_LT(UpdateChecker::compareVersions(QStringLiteral("0.1.0"), QStringLiteral("0.10")), 0);
    EXPECT_EQ(UpdateChecker::compareVersions(QStringLiteral("1.2"), QStringLiteral("1.2.0")), 0);
    EXPECT_GT(UpdateChecker::compareVersions(QStringLiteral("10.0"), QStringLiteral("9.9.9")), 0);

    QByteArray feed = R"({"version": "99.0.1"})";
    LoopbackHttpServer server([&feed](const LoopbackHttpServer::Request&) {
        LoopbackHttpServer::Response response;
        response.body = feed;
        return response;
    });
    const QString folder = TestHome::path() + QStringLiteral("/resources");
    QDir().mkpath(folder);
    ASSERT_TRUE(PropertyList::writeFile(folder + QStringLiteral("/Info.plist"),
                                        QVariantMap{{kInfoPlistUpdateFeedURL, server.url(QStringLiteral("/feed"))}}));
    qputenv("CASTRAVO_RESOURCES", folder.toUtf8());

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
