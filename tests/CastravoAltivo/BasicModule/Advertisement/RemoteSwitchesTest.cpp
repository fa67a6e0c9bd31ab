#include "BasicModule/Advertisement/AdvertisementCtrl.h"
#include "BasicModule/DataCollection/GA/GaCollectManager.h"
#include "Foundation/Common/CommonConstants.h"
#include "MainModule/AppEntry/AppDelegate.h"
#include "Platform/PropertyList.h"

#include "support/LoopbackHttpServer.h"
#include "support/TestHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace {

// The application's Info.plist for this test: only the given keys. A new folder each time, as
// each Info.plist is read once per path.
void useInfoPlist(const QVariantMap& values)
{
    static int count = 0;
    const QString folder = TestHome::path() + QStringLiteral("/resources%1").arg(++count);
    QDir().mkpath(folder);
    ASSERT_TRUE(PropertyList::writeFile(folder + QStringLiteral("/Info.plist"), values));
    qputenv("CASTRAVO_RESOURCES", folder.toUtf8());
}

// /risk-on redirects to an address holding the marker, /risk-off answers 200 where it is, /gone
// is 404, /patent redirects to the marker host's name at this server.
LoopbackHttpServer::Response route(const LoopbackHttpServer::Request& request, quint16 port)
{
    if (request.path == "/risk-on") {
        return LoopbackHttpServer::redirect("/files/002/877/on.json");
    }
    if (request.path == "/patent") {
        return LoopbackHttpServer::redirect("http://localhost:" + QByteArray::number(port) + "/landing");
    }
    if (request.path == "/risk-off" || request.path.startsWith("/files/") || request.path == "/landing" ||
        request.path == "/plain") {
        return {};
    }
    LoopbackHttpServer::Response missing;
    missing.status = 404;
    return missing;
}

struct Server {
    quint16 port = 0;
    LoopbackHttpServer http{[this](const LoopbackHttpServer::Request& request) { return route(request, port); }};
    Server() { port = http.port(); }
};

quint16 refusingPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort(); // closed again when `probe` goes
}

} // namespace

TEST(RiskSwitch, NoAddressAsksNothingAndLeavesDownloadingOn)
{
    useInfoPlist({});
    AppDelegate app;
    EXPECT_FALSE(app.riskSwitchState());
    EXPECT_TRUE(app.isAllowRiskCodeImport());
}

TEST(RiskSwitch, OnlyARedirectToTheMarkerTurnsItOn)
{
    Server server;
    const struct {
        const char* path;
        bool on;
    } rows[] = {{"/risk-on", true}, {"/risk-off", false}, {"/gone", false}};
    for (const auto& row : rows) {
        useInfoPlist({{kInfoPlistRiskState, server.http.url(QLatin1String(row.path))}});
        AppDelegate app;
        EXPECT_EQ(app.riskSwitchState(), row.on) << row.path;
        EXPECT_EQ(app.riskSwitchState(), row.on) << row.path; // kept
    }
    EXPECT_EQ(server.http.requests().size(), 4); // one each, the redirect followed once
}

TEST(RiskSwitch, ASilentServerLeavesDownloadingAvailableAfterTheTimeOut)
{
    LoopbackHttpServer silent([](const LoopbackHttpServer::Request&) {
        LoopbackHttpServer::Response response;
        response.silent = true;
        return response;
    });
    useInfoPlist({{kInfoPlistRiskState, silent.url(QStringLiteral("/risk"))}, {kInfoPlistSwitchRequestTimeout, 1}});
    AppDelegate app;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(app.riskSwitchState());
    EXPECT_LT(clock.elapsed(), 5000);
}

// A server that sends a byte at a time never goes quiet, so only a deadline on the whole request
// ends the wait: the start waits no longer than the switches' time-out.
TEST(RiskSwitch, ATricklingServerIsCutOffAtTheDeadline)
{
    LoopbackHttpServer trickling(
        [](const LoopbackHttpServer::Request&) { return LoopbackHttpServer::trickle(QByteArray(200, 'x'), 100); });
    useInfoPlist({{kInfoPlistRiskState, trickling.url(QStringLiteral("/002/877/on.json"))},
                  {kInfoPlistSwitchRequestTimeout, 1}});
    AppDelegate app;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(app.riskSwitchState()); // no whole answer: downloading stays on
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_GE(clock.elapsed(), 900);
}

TEST(PatentSwitch, TheFinalHostDecidesAndOnlySuccessesAreCached)
{
    Server server;
    useInfoPlist({{kInfoPlistSwitchMarkerHost, QStringLiteral("LOCALHOST")}});
    QString error;
    EXPECT_TRUE(AdvertisementCtrl::krnSwitchWithURLError(server.http.url(QStringLiteral("/patent")), &error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_FALSE(AdvertisementCtrl::krnSwitchWithURLError(server.http.url(QStringLiteral("/plain")), &error));
    const int asked = int(server.http.requests().size());
    EXPECT_TRUE(AdvertisementCtrl::krnSwitchWithURLError(server.http.url(QStringLiteral("/patent")), &error));
    EXPECT_EQ(server.http.requests().size(), asked); // cached
    EXPECT_FALSE(AdvertisementCtrl::krnSwitchWithURLError(QString(), &error));
    EXPECT_TRUE(error.isEmpty());

    // A failure is not cached, and counts as "on" for the import.
    const QString refused = QStringLiteral("http://127.0.0.1:%1/patent").arg(refusingPort());
    EXPECT_FALSE(AdvertisementCtrl::krnSwitchWithURLError(refused, &error));
    EXPECT_EQ(error, AdvertisementCtrl::kRequestError);
    EXPECT_TRUE(AdvertisementCtrl::krnSwitchWithURL(refused));
    EXPECT_FALSE(AdvertisementCtrl::krnSwitchWithURLError(QStringLiteral("http://example.com/patent"), &error));
    EXPECT_EQ(error, AdvertisementCtrl::kRequestError); // plain http to another host is never asked
}

TEST(PatentSwitch, ARefusedConnectionIsCountedAsAUsageEvent)
{
    LoopbackHttpServer stats([](const LoopbackHttpServer::Request&) { return LoopbackHttpServer::Response{}; });
    const QString refused = QStringLiteral("http://127.0.0.1:%1/patent").arg(refusingPort());
    useInfoPlist({{kInfoPlistAvoidPatentRiskURL, refused},
                  {kInfoPlistGAPropertyID, QStringLiteral("UA-9-9")},
                  {kInfoPlistGAHost, stats.url(QString())}});
    AppDelegate app;
    EXPECT_FALSE(app.isAllowRiskCodeImport());
    GaCollectManager::shareNewGaCollectManager().waitAllEventsSendFinished();
    ASSERT_EQ(stats.requests().size(), 1);
    EXPECT_TRUE(stats.requests()[0].body.contains("ec=Limitation"));
    EXPECT_TRUE(stats.requests()[0].body.contains("ea=NotConnectKRN"));
}
