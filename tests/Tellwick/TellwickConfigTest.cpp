/*
 * Checks how TellwickConfig finds, accepts and parses its key = value file. Each test writes real
 * files under the test home with a chosen mode, loads them, and looks at the optional result or at
 * the captured log. One sample text serves the parsing, refusal and logging tests, so a change to
 * it affects all three.
 */
#include "MailTestHelpers.h"

#include "Tellwick/TellwickConfig.h"

#include "support/TestHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using MailTestHelpers::writeFileWithMode;

namespace {

// Each line exercises a parsing rule: a value keeps its own = and # characters, a CRLF ending and
// blanks around name and value are dropped, and comments, empty lines, unknown names and lines
// without = do not fail the load.
const QByteArray kConfig = "# feedback mail\n"
                           "settings_url = https://service.example/interface.php?m=smtpinfo\n"
                           "mail_settings_key=Kq7#vT9!pLm\r\n"
                           "\n"
                           "  support_recipient\t= support@product.example  \n"
                           "fallback_host = smtp.provider.example\n"
                           "fallback_address = fallback@provider.example\n"
                           "fallback_password = cMOkc3M=\n"
                           "a line without an equals sign\n"
                           "unknown_name = value\n";

} // namespace

TEST(TellwickConfigTest, PrivateFileIsRead)
{
    const QString path = TestHome::path() + "/private/feedback.conf";
    writeFileWithMode(path, kConfig, 0600);
    const std::optional<TellwickConfig> config = TellwickConfig::load(path);
    ASSERT_TRUE(config);
    EXPECT_EQ(config->settingsUrl, QStringLiteral("https://service.example/interface.php?m=smtpinfo"));
    EXPECT_EQ(config->mailSettingsKey, QStringLiteral("Kq7#vT9!pLm"));
    EXPECT_EQ(config->supportRecipient, QStringLiteral("support@product.example"));
    EXPECT_EQ(config->fallbackHost, QStringLiteral("smtp.provider.example"));
    // The sample sets no fallback_port, so this is the default; caFile below is likewise unset and
    // stays empty.
    EXPECT_EQ(config->fallbackPort, 587);
    EXPECT_EQ(config->fallbackAddress, QStringLiteral("fallback@provider.example"));
    EXPECT_EQ(config->fallbackPasswordBase64, QStringLiteral("cMOkc3M="));
    EXPECT_TRUE(config->caFile.isEmpty());
}

TEST(TellwickConfigTest, DefaultPathIsUnderTheConfigHome)
{
    EXPECT_EQ(TellwickConfig::defaultPath(),
              QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + "/Ostrelle/Tellwick/feedback.conf");
    // Must run before the write below, while no file exists at the default path.
    EXPECT_FALSE(TellwickConfig::load());
    // The byte order mark must not become part of the first name. Its literal is split from the
    // text because the f of fallback_port is a hex digit and would extend the \xbf escape.
    writeFileWithMode(TellwickConfig::defaultPath(),
                      "\xef\xbb\xbf"
                      "fallback_port = 2525\n",
                      0400);
    const std::optional<TellwickConfig> config = TellwickConfig::load();
    ASSERT_TRUE(config);
    EXPECT_EQ(config->fallbackPort, 2525);
}

TEST(TellwickConfigTest, FilesOthersCouldReadOrChangeAreRefused)
{
    const QString folder = TestHome::path() + "/refused";
    for (const mode_t mode : {0640, 0604, 0620, 0602, 0644}) {
        SCOPED_TRACE(mode);
        // Base 8 makes the name match the mode: 0640 gives mode-640.conf, while the trace above
        // prints it as decimal 416.
        const QString path = folder + QStringLiteral("/mode-%1.conf").arg(mode, 0, 8);
        MailTestHelpers::LogCapture log;
        writeFileWithMode(path, kConfig, mode);
        EXPECT_FALSE(TellwickConfig::load(path));
        EXPECT_FALSE(log.lineContaining("refused").isEmpty());
    }
    // A link to a private file, a folder, and no file at all.
    const QString target = folder + "/target.conf";
    writeFileWithMode(target, kConfig, 0600);
    ASSERT_TRUE(QFile::link(target, folder + "/link.conf"));
    EXPECT_FALSE(TellwickConfig::load(folder + "/link.conf"));
    ASSERT_TRUE(QDir().mkpath(folder + "/folder.conf"));
    EXPECT_FALSE(TellwickConfig::load(folder + "/folder.conf"));
    EXPECT_FALSE(TellwickConfig::load(folder + "/missing.conf"));
    // Loading the target itself shows that the link was refused for being a link, not for its
    // contents or mode.
    EXPECT_TRUE(TellwickConfig::load(target));
}

TEST(TellwickConfigTest, NothingOfTheFileIsLogged)
{
    // Capturing starts before the load, so messages logged while parsing are seen.
    MailTestHelpers::LogCapture log;
    const QString path = TestHome::path() + "/private/logged.conf";
    writeFileWithMode(path, kConfig, 0600);
    ASSERT_TRUE(TellwickConfig::load(path));
    // The last entry comes from the line without an equals sign, so even a skipped line may not be
    // quoted.
    for (const char* secret : {"Kq7#vT9!pLm", "cMOkc3M=", "fallback@provider.example", "a line without"}) {
        EXPECT_TRUE(log.lineContaining(QString::fromLatin1(secret)).isEmpty()) << secret;
    }
}
