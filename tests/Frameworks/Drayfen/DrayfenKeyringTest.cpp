// Secrets kept in the desktop's keyring: a gnome-keyring-daemon, unlocked, on a private session bus
// of this test's own, so nothing real is touched.

#include "DrayfenTestSupport.h"
#include "support/MediaRangeServer.h"

#include "Drayfen/DrayfenConstants.h"
#include "Drayfen/DrayfenPaths.h"

#include "support/MediaFixtures.h"
#include "support/PrivateSessionBus.h"
#include "support/TestHome.h"
#include "support/TestKeyring.h"
#include "support/TestWait.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFileInfo>
#include <QProcess>

#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include <gtest/gtest.h>

using namespace DrayfenConstants;
using TaskPtr = std::shared_ptr<QVMediaDownloadTask>;

namespace {

// Names both the accounts file and the keyring schema in the second test, and goes to the
// dispatcher as a preference, so all three have to agree.
const QString kBundleId = QStringLiteral("com.example.DrayfenTest");

class DrayfenKeyring : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body but still runs TearDown, where resetting an
        // empty pointer does nothing.
        ASSERT_TRUE(bus.isRunning()) << qPrintable(bus.error());
        bus.makeSessionBus();
        keyring = std::make_unique<TestKeyring>(bus);
        ASSERT_TRUE(keyring->isRunning());
    }
    // Drops the keyring while the bus it was built on still exists.
    void TearDown() override { keyring.reset(); }

    PrivateSessionBus bus;
    std::unique_ptr<TestKeyring> keyring;
    MediaRangeServer server;
    // Dispatchers are locals of the test bodies, so they go before this recorder, whose address
    // they hold as delegate.
    EngineRecorder recorder;
};

} // namespace

TEST_F(DrayfenKeyring, ATasksCookiesComeBackAfterARestartFromTheKeyringOnly)
{
    const QByteArray media = DrayfenTest::readFile(MediaFixtures::videoWithAudio({320, 240}, 3.0));
    MediaRangeServer::Resource resource = MediaRangeServer::page(media, "video/mp4");
    // Spreads the transfer over about three seconds, so that it can be cut off midway: 300000
    // bytes would go out at 100000 per second.
    resource.bytesPerSecond = int(media.size() / 3);
    server.serve("/clip.mp4", resource);
    const QString store = DrayfenTest::databasePath();
    auto first = DrayfenTest::dispatcher(recorder, {});
    ASSERT_TRUE(first->loadMediaDownloadTasksCompatibleDatabase(store));
    const TaskPtr task = first->addMediaDownloadTask(server.url("/clip.mp4"), {{kParamCookies, "sid=kept-in-keyring"}});
    ASSERT_TRUE(TestWait::until([&] { return task->downloadedSize() > 0; }, 30000));
    // Stands for quitting the program with the download under way; the wait above made sure that
    // some bytes had arrived.
    first.reset();
    EXPECT_FALSE(DrayfenTest::readFile(store).contains("kept-in-keyring"));

    // Requests up to this index belong to the first run and are left out of the count below.
    const qsizetype before = server.requests().size();
    // Empties the lists, so that what they hold later comes from the second dispatcher alone.
    recorder = EngineRecorder();
    auto second = DrayfenTest::dispatcher(recorder, {});
    ASSERT_TRUE(second->loadMediaDownloadTasksCompatibleDatabase(store));
    ASSERT_EQ(recorder.loaded.size(), 1);
    const TaskPtr again = recorder.loaded.first();
    ASSERT_TRUE(TestWait::until([&] { return recorder.finished.contains(again); }, 30000));
    // Equal bytes show that the interrupted download ended up whole.
    EXPECT_EQ(DrayfenTest::readFile(again->targetFileName()), media);
    const auto requests = server.requests();
    int resumed = 0;
    for (qsizetype i = before; i < requests.size(); ++i) {
        if (requests[i].method == "GET" && requests[i].path == "/clip.mp4") {
            ++resumed;
            EXPECT_EQ(requests[i].headers.value("cookie"), QByteArray("sid=kept-in-keyring"));
        }
    }
    // One GET had to fetch the rest. The count also proves that the cookie check in the loop ran
    // at all.
    EXPECT_EQ(resumed, 1);
}

TEST_F(DrayfenKeyring, AStoredAccountReachesTheToolThroughAPrivateFileOnly)
{
    // The account store's layout: the user name in accounts.json, the password in the keyring.
    TestHome::writeFile(DrayfenPaths::accountsFile(kBundleId), R"({"127.0.0.1":{"username":"me"}})");
    // The schema keeps a plain pointer into these bytes, so they have to live as long as it does.
    const QByteArray bundle = kBundleId.toUtf8();
    SecretSchema schema{};
    schema.name = bundle.constData();
    schema.flags = SECRET_SCHEMA_NONE;
    schema.attributes[0] = {"domain", SECRET_SCHEMA_ATTRIBUTE_STRING};
    // An entry with a null name ends the attribute list.
    schema.attributes[1] = {nullptr, SecretSchemaAttributeType(0)};
    GError* error = nullptr;
    // The attribute pairs are variadic and end at the last nullptr. The domain is the same host
    // that keys the user name in accounts.json.
    ASSERT_TRUE(secret_password_store_sync(&schema, SECRET_COLLECTION_DEFAULT, "test", "pw-in-keyring", nullptr, &error,
                                           "domain", "127.0.0.1", nullptr))
        << (error ? error->message : "");

    const QString record = DrayfenTest::folder(QStringLiteral("record")) + QStringLiteral("/arguments");
    // The script below remembers the previous argument, so after --config-locations the current
    // one is the file's path. It then appends the file's mode and two counts of matching lines
    // here.
    const QString seen = DrayfenTest::folder(QStringLiteral("record")) + QStringLiteral("/seen");
    // Says what the configuration file held, without writing the password anywhere.
    const QString tool = DrayfenTest::fakeTool(QStringLiteral(R"(
prev=""; for a in "$@"; do
  if [ "$prev" = "--config-locations" ]; then
    stat -c '%a' "$a" >> '%1'
    grep -c "^--username 'me'$" "$a" >> '%1'
    grep -c "^--password 'pw-in-keyring'$" "$a" >> '%1'
  fi
  prev="$a"
done
echo "ERROR: stop here" >&2
exit 1)")
                                                   .arg(seen),
                                               record);
    server.serve("/page", MediaRangeServer::page("page"));
    auto dispatcher = DrayfenTest::dispatcher(recorder, {{kPrefNimbrel, tool}, {kPrefClientBundleId, kBundleId}});
    const TaskPtr task = dispatcher->addMediaDownloadTask(server.url("/page"), {});
    // The tool exits with 1 each time, so a failed analysis is the expected end, and by then it
    // has written its findings.
    ASSERT_TRUE(TestWait::until([&] { return task->downloadStatus() == MediaDownloadTaskAnalysisFailed; }, 30000));
    // Mode 600 means that only the owner can read or write the file; the two ones are a single
    // user name line and a single password line. A second call with that option would append three
    // more lines.
    EXPECT_EQ(DrayfenTest::readFile(seen), QByteArray("600\n1\n1\n"));
    // Shows that the arguments were recorded, so the absence of the password on the next line
    // means something.
    EXPECT_TRUE(DrayfenTest::readFile(record).contains("--config-locations"));
    EXPECT_FALSE(DrayfenTest::readFile(record).contains("pw-in-keyring"));
    EXPECT_FALSE(DrayfenTest::coreLogText(*task).contains(QStringLiteral("pw-in-keyring")));
}
