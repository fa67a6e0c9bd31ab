/*
 * Fetches mail settings with GetAccountsInfo from a real HTTPS server on the loopback interface
 * and checks the map that comes back. A test builds a reply from scrambled elements, and fetch()
 * stores it in the server's folder before requesting it. Failure shows as an empty optional, while
 * a reply that merely lacks a setting still gives a map.
 */
#include "LoopbackMailServers.h"
#include "MailTestHelpers.h"

#include "Tellwick/MailSettings.h"

#include "support/TestHome.h"

#include <gtest/gtest.h>

using MailTestHelpers::kMailSettingsKey;
using MailTestHelpers::scramble;

namespace {

class MailSettingsFetchTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running without servers.
    void SetUp() override { ASSERT_TRUE(servers.start()); }

    // Serves `document` as the settings reply and fetches it from the server `https`.
    std::optional<QVariantMap> fetch(const QByteArray& document, const QString& server = QStringLiteral("https"),
                                     const QString& key = QString::fromLatin1(kMailSettingsKey))
    {
        // Each call overwrites the same file, so one test can serve several replies in turn.
        TestHome::writeFile(servers.wwwDir() + "/interface.php", document);
        return GetAccountsInfo(url(server), key, servers.caFile());
    }

    QString url(const QString& server) const
    {
        return QStringLiteral("https://127.0.0.1:%1/interface.php?m=smtpinfo").arg(servers.httpsPort(server));
    }

    LoopbackMailServers servers;
};

// Takes raw bytes rather than a QString, so that a value can also be invalid UTF-8.
QByteArray element(const char* name, const QByteArray& value)
{
    return QByteArray("<") + name + ">" + scramble(value).toLatin1() + "</" + name + ">";
}

} // namespace

TEST_F(MailSettingsFetchTest, ReplyIsDescrambled)
{
    // The first "hostname" wins over the second, and the unknown element is dropped. The password
    // contains "*" and "+" itself: the exchange of these two signs belongs to the Base64 text and
    // must not touch the descrambled value.
    const QByteArray document =
        "<?xml version=\"1.0\"?>\n<smtpinfo>" + element("hostname", "smtp.mail.example") + "<other>ignored</other>" +
        element("hostname", "second.mail.example") + element("port", "25") + element("password", "p\xc3\xa4ss*+/=") +
        element("username", "\xef\xbb\xbfuser") + element("address", "\xff\xfe") + "</smtpinfo>";
    const std::optional<QVariantMap> settings = fetch(document);
    ASSERT_TRUE(settings);
    const QVariantMap expected{
        {"hostname", QStringLiteral("smtp.mail.example")},
        {"port", QStringLiteral("25")},
        {"password", QStringLiteral("päss*+/=")},
        // A leading U+FEFF is kept: the text arrives byte for byte.
        {"username", QString(QChar(0xFEFF)) + "user"},
        // Not UTF-8 once descrambled: present, but empty.
        {"address", QString()},
    };
    EXPECT_EQ(*settings, expected);
    EXPECT_EQ(leadingIntValue(settings->value("port").toString()), 25);
}

TEST_F(MailSettingsFetchTest, AnyRootAndIllFormedMarkupAreRead)
{
    const std::optional<QVariantMap> settings =
        fetch("<whatever>" + element("username", "user@mail.example") + element("port", "587") + "<unclosed>");
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->value("username"), QStringLiteral("user@mail.example"));
    EXPECT_EQ(settings->value("port"), QStringLiteral("587"));
    // A setting the reply lacks is absent from the map, not present with an empty value.
    EXPECT_FALSE(settings->contains("hostname"));
}

TEST_F(MailSettingsFetchTest, UnreadableRepliesGiveNoSettings)
{
    MailTestHelpers::LogCapture log;
    const std::pair<const char*, QByteArray> replies[] = {
        {"plain text", "hostname=smtp.mail.example"},
        {"empty", ""},
    };
    for (const auto& [what, reply] : replies) {
        EXPECT_FALSE(fetch(reply)) << what;
    }
    // The server has no such file, so this covers an HTTP error where the replies above arrive
    // normally.
    EXPECT_FALSE(
        GetAccountsInfo(url("https").replace("interface.php", "missing.php"), kMailSettingsKey, servers.caFile()))
        << "HTTP 404";
    EXPECT_FALSE(log.lineContaining("error:").isEmpty());
}

TEST_F(MailSettingsFetchTest, OnlyVerifiedHttpsIsFetched)
{
    const QByteArray document = "<r>" + element("hostname", "smtp.mail.example") + "</r>";
    // The same document is first fetched with success, so the refusals below are due to the
    // connection and not to the content.
    ASSERT_TRUE(fetch(document));
    // A certificate of another CA; the right CA but not trusted (no CA file); plain HTTP.
    EXPECT_FALSE(fetch(document, QStringLiteral("https-otherca")));
    // Without the CA file only the system's own trust is left, and that does not know a CA made at
    // start.
    EXPECT_FALSE(GetAccountsInfo(url("https"), kMailSettingsKey, QString()));
    EXPECT_FALSE(GetAccountsInfo(url("https").replace("https:", "http:"), kMailSettingsKey, servers.caFile()));
}

TEST_F(MailSettingsFetchTest, EmptyKeyIsRefusedBeforeFetching)
{
    MailTestHelpers::LogCapture log;
    // Fetching would fail on its own here (nothing listens on port 1) and say so in another line.
    EXPECT_FALSE(GetAccountsInfo(QStringLiteral("https://127.0.0.1:1/interface.php?m=smtpinfo"), QString(),
                                 servers.caFile()));
    // The whole list is compared, so a further error line from a fetch would fail the test.
    EXPECT_EQ(log.lines().filter("error:"), QStringList({"error:no mail-settings key is configured"}));
}
