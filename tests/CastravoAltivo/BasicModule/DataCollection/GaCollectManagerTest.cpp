/*
 * Drives the collector against an HTTP server on the loopback address and checks the requests that
 * arrive. Events are queued through the manager, leave either when enough have gathered or when
 * waitAllEventsSendFinished() flushes them, and are read back from the request body as query
 * strings. The client identifier lives in the shared UserDefaults, so a test that changes it also
 * changes what managers built later will find.
 */
#include "BasicModule/DataCollection/GA/GaCollectManager.h"
#include "BasicModule/DataCollection/ZTDataColleciton.h"
#include "Platform/UserDefaults.h"

#include "support/LoopbackHttpServer.h"

#include <QElapsedTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// The hit lines of a request body, each as its parameters.
QList<QUrlQuery> hits(const QByteArray& body)
{
    // Splitting keeps empty pieces, so a line break after the last hit would add an extra entry
    // and the size checks in the tests would fail.
    QList<QUrlQuery> lines;
    for (const QByteArray& line : body.split('\n')) {
        QByteArray text = line;
        // Lines are parted by CR LF and only the LF was used to split; a CR left here would end up
        // in the value of the line's last parameter.
        if (text.endsWith('\r')) {
            text.chop(1);
        }
        QUrlQuery query;
        query.setQuery(QString::fromLatin1(text));
        lines << query;
    }
    return lines;
}

QString value(const QUrlQuery& query, const char* key)
{
    // FullyDecoded turns percent sequences back into text, so "a%26b" compares as "a&b". A missing
    // key reads as an empty string.
    return query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
}

// The server is declared first because the manager's initialiser asks it for its address.
// Destruction runs in reverse, so the manager goes while the server still exists.
struct Collector {
    LoopbackHttpServer server{[](const LoopbackHttpServer::Request&) { return LoopbackHttpServer::Response{}; }};
    GaCollectManager manager{QStringLiteral("UA-1-1"), server.url(QString())};
};

} // namespace

TEST(GaCollectManager, NineEventsWaitForTheFlushAndGoAsOneBatch)
{
    Collector c;
    ASSERT_TRUE(c.manager.canSend());
    for (int i = 0; i < 9; ++i) {
        c.manager.sendCollectAction(QStringLiteral("Convert"), QStringLiteral("Start%1").arg(i));
    }
    EXPECT_FALSE(c.server.waitForRequests(1, 300)); // fewer than ten wait
    c.manager.waitAllEventsSendFinished();
    const auto requests = c.server.requests();
    ASSERT_EQ(requests.size(), 1); // the flush returned after its request was served
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/batch");
    const QList<QUrlQuery> lines = hits(requests[0].body);
    ASSERT_EQ(lines.size(), 9);
    // Nine hits need eight separators, which also shows that nothing follows the last line.
    EXPECT_EQ(requests[0].body.count("\r\n"), 8);
    EXPECT_EQ(value(lines[0], "v"), QStringLiteral("1"));
    EXPECT_EQ(value(lines[0], "tid"), QStringLiteral("UA-1-1"));
    EXPECT_EQ(value(lines[0], "cd1"), QStringLiteral("Buy"));
    EXPECT_EQ(value(lines[0], "t"), QStringLiteral("event"));
    EXPECT_EQ(value(lines[0], "cid"), c.manager.clientId());
    // Index 3 holding "Start3" shows that the batch keeps the order in which the events were
    // queued.
    EXPECT_EQ(value(lines[3], "ea"), QStringLiteral("Start3"));
    // sendCollectAction() takes no label or value; the hit then carries "nil" and "1".
    EXPECT_EQ(value(lines[3], "el"), QStringLiteral("nil"));
    EXPECT_EQ(value(lines[3], "ev"), QStringLiteral("1"));
}

TEST(GaCollectManager, TheTenthEventSendsTheBatchAndEmptyEventsAreSkipped)
{
    Collector c;
    c.manager.sendCollectActionLabelLabValue(QString(), QString(), QStringLiteral("x"), QStringLiteral("2"));
    for (int i = 0; i < 9; ++i) {
        c.manager.sendCollectAction(QStringLiteral("Convert"), QStringLiteral("A%1").arg(i));
    }
    // No flush is called here: one empty event plus nine real ones make ten, and that count alone
    // has to start the request.
    ASSERT_TRUE(c.server.waitForRequests(1));
    const auto requests = c.server.requests();
    EXPECT_EQ(requests[0].path, "/batch");
    EXPECT_EQ(hits(requests[0].body).size(), 9); // the empty event counted towards ten, but is not sent
}

TEST(GaCollectManager, OneEventGoesToCollectWithItsTextsIntact)
{
    Collector c;
    // An unencoded "&" or "=" would split the label into further parameters. The euro sign lies
    // outside Latin-1, so it survives the Latin-1 reading in hits() only as percent-encoded bytes.
    const QString label = QStringLiteral("a&b=c d ü€");
    c.manager.sendCollectActionLabelLabValue(QStringLiteral("FeedBack"), QStringLiteral("Send"), label,
                                             QStringLiteral("7"));
    c.manager.waitAllEventsSendFinished();
    const auto requests = c.server.requests();
    ASSERT_EQ(requests.size(), 1);
    // A lone event goes to another path than the batches of the tests above.
    EXPECT_EQ(requests[0].path, "/collect");
    const QList<QUrlQuery> lines = hits(requests[0].body);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(value(lines[0], "el"), label);
    EXPECT_EQ(value(lines[0], "ev"), QStringLiteral("7"));
    EXPECT_EQ(value(lines[0], "ec"), QStringLiteral("FeedBack"));
    EXPECT_FALSE(requests[0].body.contains(' ')); // every value is encoded
}

TEST(GaCollectManager, ClientIdIsRandomStoredOnceAndReused)
{
    // With no stored identifier the next call has to make one.
    UserDefaults::standard().removeObject(GaCollectManager::kUserClientIdentifierKey);
    const QString made = GaCollectManager::getUserIdentifier();
    // 32 hexadecimal digits and four hyphens, without the braces that would make it 38.
    EXPECT_EQ(made.size(), 36); // a UUID
    EXPECT_EQ(GaCollectManager::getUserIdentifier(), made);
    // A stored text is taken as it is, even though this one does not have the form of a UUID.
    UserDefaults::standard().setObject(QStringLiteral("kept-id"), GaCollectManager::kUserClientIdentifierKey);
    GaCollectManager manager(QStringLiteral("UA-1-1"), QStringLiteral("https://127.0.0.1:1"));
    EXPECT_EQ(manager.clientId(), QStringLiteral("kept-id"));
}

TEST(GaCollectManager, OnlySecureOrLoopbackAddressesAreUsed)
{
    EXPECT_TRUE(GaCollectManager(QStringLiteral("UA-1"), QStringLiteral("https://stats.example.com")).canSend());
    // Plain http is refused for this host, while the loopback address in Collector is accepted
    // with it.
    EXPECT_FALSE(GaCollectManager(QStringLiteral("UA-1"), QStringLiteral("http://stats.example.com")).canSend());
    EXPECT_FALSE(GaCollectManager(QStringLiteral("UA-1"), QString()).canSend());
    EXPECT_FALSE(GaCollectManager(QString(), QStringLiteral("https://stats.example.com")).canSend());
    // No expectation follows, so the test asks only that the call returns.
    ZTDataColleciton::share().commIncreaseDataCollect(QStringLiteral("Id_Download"),
                                                      QStringLiteral("Id_Download_Drag"));
}

TEST(GaCollectManager, TheFlushIsBoundedAgainstASilentServer)
{
    LoopbackHttpServer silent([](const LoopbackHttpServer::Request&) {
        LoopbackHttpServer::Response response;
        response.silent = true;
        return response;
    });
    GaCollectManager manager(QStringLiteral("UA-1-1"), silent.url(QString()));
    manager.sendCollectAction(QStringLiteral("App"), QStringLiteral("Quit"));
    // Started after the event is queued, so it times the flush alone.
    QElapsedTimer clock;
    clock.start();
    manager.waitAllEventsSendFinished();
    // The 2000 ms on top of the manager's own limit leave room for a slow machine.
    EXPECT_LT(clock.elapsed(), GaCollectManager::kFlushWaitMs + 2000);
    // Shows that a request did go out; without it a flush that sent nothing would also be quick
    // enough.
    EXPECT_TRUE(silent.waitForRequests(1));
}
