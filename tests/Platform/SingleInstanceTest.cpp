#include "Platform/SingleInstance.h"

#include "support/TestWait.h"

#include <QLocalSocket>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// A later copy is its own process; here it is a second object on a thread of its own, since the
// first copy answers from this thread's event loop.
TEST(SingleInstance, HandsOverAMegabyteOfLinksWholeAndReportsWhatTheFirstCopyRefused)
{
    SingleInstance first(QStringLiteral("handover-test"));
    ASSERT_TRUE(first.start({}));
    first.listen();
    QList<QStringList> received;
    QObject::connect(&first, &SingleInstance::argumentsReceived,
                     [&received](const QStringList& arguments) { received << arguments; });

    const QStringList links{QStringLiteral("https://example.com/v?pad=") + QString(1024 * 1024, QLatin1Char('x')),
                            QStringLiteral("tovlyn://ZGF0YQ=="), QStringLiteral("line\nbreak \"quoted\" é")};
    std::atomic<bool> done = false;
    bool started = true;
    bool handedOver = false;
    std::thread later([&] {
        SingleInstance copy(QStringLiteral("handover-test"));
        started = copy.start(links, 20000);
        handedOver = copy.handedOver();
        done = true;
    });
    EXPECT_TRUE(TestWait::until([&] { return done.load() && !received.isEmpty(); }, 30000));
    later.join();
    EXPECT_FALSE(started);
    EXPECT_TRUE(handedOver);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.first(), links);

    // What the first copy cannot read is answered as refused, so the later copy can say so.
    QLocalSocket raw;
    raw.connectToServer(first.socketPath());
    ASSERT_TRUE(raw.waitForConnected(2000));
    raw.write("not a list\n");
    EXPECT_TRUE(TestWait::until([&] { return raw.canReadLine(); }));
    EXPECT_EQ(raw.readLine(), QByteArray("refused\n"));
    EXPECT_EQ(received.size(), 1);
}

} // namespace
