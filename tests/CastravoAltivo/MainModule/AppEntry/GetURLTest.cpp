/*
 * Follows the text of a URL event through MainWindowCtrl to the requests on the Download page and
 * to the log. scheme() and fields() build the encoded form, handle() sends a text and returns the
 * requests it added, and the tests compare links, parameters and playlist entries. Plain links are
 * throttled by time, so the fixture replaces the clock with nowMs, which stands still until a test
 * advances it. allowDownload is read through a callback, so a test can change it after the
 * controller is built.
 */
#include "Basterra/IM_Logger.h"
#include "Drayfen/DrayfenConstants.h"
#include "Foundation/CocoaAdditions/DataAdditions.h"
#include "Foundation/CocoaControl/Window/CustomTitleBarWindow.h"
#include "Foundation/ThemeKit/ThemeManager.h"
#include "Foundation/UIManager/UIManager.h"
#include "MainModule/AppEntry/MainWindowCtrl.h"

#include "FakePages.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

using namespace DrayfenConstants;

namespace {

// The whole request is encoded as UTF-8 and then base64, so separators and line breaks inside it
// are hidden until the controller decodes it.
QString scheme(const QString& request)
{
    return MainWindowCtrl::kSchemePrefix + DataAdditions::base64Encoding(request.toUtf8());
}

// A single part comes back unchanged, with no separator added.
QString fields(const QStringList& parts)
{
    return parts.join(MainWindowCtrl::kFieldSeparator);
}

class GetURLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ThemeManager::share().setTheme(ThemeManager::darkTheme());
        UIManager::reloadConfigs();
        ctrl = std::make_unique<MainWindowCtrl>(pages.registry(), [this] { return allowDownload; });
        ctrl->setMonotonicClock([this] { return nowMs; });
    }

    // The requests one text hands the Download page.
    QList<FakeDownloadPage::Request> handle(const QString& text)
    {
        // The page may not exist before the first request, so the count starts at 0. The pointer
        // is read again after the call, because handling the text may have created the page. With
        // 2 requests before and 3 after, mid(2) returns the new one.
        const qsizetype before = pages.download ? pages.download->requests.size() : 0;
        ctrl->handleGetURLEvent(text);
        return pages.download ? pages.download->requests.mid(before) : QList<FakeDownloadPage::Request>{};
    }

    FakePages pages;
    bool allowDownload = true;
    int64_t nowMs = 1'000'000;
    // Its callbacks read the members above, so it is declared after them and destroyed before
    // them.
    std::unique_ptr<MainWindowCtrl> ctrl;
};

} // namespace

TEST_F(GetURLTest, SingleRequestsAndPlainLinks)
{
    const QString page = QStringLiteral("pageUrl=https://example.com/watch?v=1");
    // The rows run in order on one controller. The audio value is case-sensitive: MP3 asks for
    // audio, while mp3 is read as a number and gives quality 0. A field is split at its first
    // equals sign, which keeps SID=abc; HSID=def in one piece. Where requests is 0, link and
    // params are not compared.
    const struct {
        const char* name;
        QString text;
        int requests;
        QString link;
        QVariantMap params;
    } rows[] = {
        {"height",
         scheme(fields({page, "resolution=720"})),
         1,
         "https://example.com/watch?v=1",
         {{kParamQuality, 720}}},
        {"audio",
         scheme(fields({page, "resolution=MP3"})),
         1,
         "https://example.com/watch?v=1",
         {{kParamContents, kContentAudio}}},
        {"lower-case mp3 is a height",
         scheme(fields({page, "resolution=mp3"})),
         1,
         "https://example.com/watch?v=1",
         {{kParamQuality, 0}}},
        {"cookies, later keys win",
         scheme(fields({"pageUrl=http://a.example/x", page, "cookies=SID=abc; HSID=def"})),
         1,
         "https://example.com/watch?v=1",
         {{kParamCookies, "SID=abc; HSID=def"}}},
        {"www. gets http://", scheme(fields({"pageUrl=www.example.com/v"})), 1, "http://www.example.com/v", {}},
        {"first line only", scheme(fields({"pageUrl=https://example.com/v\nsecond"})), 1, "https://example.com/v", {}},
        {"no web address", scheme(fields({"pageUrl=ftp://example.com/v"})), 0, {}, {}},
        {"no pageUrl", scheme(fields({"resolution=720"})), 0, {}, {}},
        {"not base64 text", MainWindowCtrl::kSchemePrefix + QStringLiteral("!!!"), 0, {}, {}},
        {"8-character link", QStringLiteral("http://a"), 0, {}, {}},
        {"plain www.", QStringLiteral("www.example.com/v%20x"), 1, "http://www.example.com/v x", {}},
    };
    for (const auto& row : rows) {
        // 5000 ms is well past the throttle interval, so a plain link in one row cannot suppress
        // the one in the next.
        nowMs += 5000; // plain links far apart
        const auto requests = handle(row.text);
        // Stops the test on a wrong count, since requests[0] is read below.
        ASSERT_EQ(requests.size(), row.requests) << row.name;
        if (row.requests) {
            EXPECT_EQ(requests[0].link, row.link) << row.name;
            EXPECT_EQ(requests[0].params, row.params) << row.name;
            EXPECT_FALSE(requests[0].playlist) << row.name;
        }
        // The Download page shows its Downloading tab for every request that got this far.
        ASSERT_NE(pages.download, nullptr);
        EXPECT_EQ(ctrl->currentPageView(), pages.download->view()) << row.name;
    }
    // Rows that add no download count as well: 7 rows with a request and 4 without make 11
    // switches to the Downloading tab.
    EXPECT_EQ(pages.download->downloadingViewShown, int(std::size(rows)));
}

// The interval is 1000 ms from the last accepted plain link: at 999 the second link is dropped, at
// 1000 the last one passes. It passes although a plain link was dropped and two scheme requests
// were handled 1 ms earlier, so neither of those restarts the interval.
TEST_F(GetURLTest, PlainLinksAreThrottledSchemeRequestsNever)
{
    EXPECT_EQ(handle(QStringLiteral("https://example.com/1")).size(), 1);
    nowMs += 999;
    EXPECT_EQ(handle(QStringLiteral("https://example.com/2")).size(), 0);
    EXPECT_EQ(handle(scheme(fields({"pageUrl=https://example.com/3"}))).size(), 1);
    EXPECT_EQ(handle(scheme(fields({"pageUrl=https://example.com/4"}))).size(), 1);
    nowMs += 1;
    EXPECT_EQ(handle(QStringLiteral("https://example.com/5")).size(), 1);
}

TEST_F(GetURLTest, Playlists)
{
    // The request built from this starts with an unrelated field, x=1, so resolution does not have
    // to come first for the playlist to be recognised.
    const QString head = QStringLiteral("resolution=playlist") + MainWindowCtrl::kFieldSeparator +
                         QStringLiteral("pageUrl=https://example.com/list");
    // Without items: one download of the playlist page.
    auto requests = handle(scheme(QStringLiteral("x=1") + MainWindowCtrl::kFieldSeparator + head));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_FALSE(requests[0].playlist);
    EXPECT_EQ(requests[0].link, QStringLiteral("https://example.com/list"));
    EXPECT_EQ(requests[0].params, (QVariantMap{{kParamContents, kContentPlaylist}}));

    // Four items for four cases: a title to decode and trim, an address that is not a web address,
    // a missing title with a duration of null, and an empty address. The second and fourth are
    // dropped, so entries[1] below is the third item.
    const QStringList items{
        fields({"title=  First%20one \n", "duration=1:02:03", "pageUrl=https://example.com/1"}),
        fields({"title=Bad", "pageUrl=javascript:alert(1)"}),
        fields({"duration=null", "pageUrl=www.example.com/3"}),
        fields({"title=Caf%C3%A9", "pageUrl="}),
    };
    // The capitals check that the playlist marker is matched without regard to case, unlike MP3.
    const QString list = QStringLiteral("RESOLUTION=PLAYLIST") + MainWindowCtrl::kFieldSeparator +
                         QStringLiteral("pageUrl=https://example.com/list") + MainWindowCtrl::kItemSeparator +
                         items.join(MainWindowCtrl::kItemSeparator);
    requests = handle(scheme(list));
    ASSERT_EQ(requests.size(), 1);
    ASSERT_TRUE(requests[0].playlist);
    EXPECT_EQ(requests[0].link, QStringLiteral("https://example.com/list"));
    EXPECT_EQ(requests[0].params, (QVariantMap{{kParamContents, kContentPlaylist}}));
    const QList<QVariantMap>& entries = requests[0].entries;
    ASSERT_EQ(entries.size(), 2); // the entries without a web address are skipped
    EXPECT_EQ(entries[0].value(kEntryTitle).toString(), QStringLiteral("First one"));
    // 1:02:03 is 1 * 3600 + 2 * 60 + 3 = 3723 seconds.
    EXPECT_EQ(entries[0].value(kEntryDuration).toLongLong(), 3723);
    EXPECT_EQ(entries[0].value(kEntryPageUrl).toString(), QStringLiteral("https://example.com/1"));
    EXPECT_EQ(entries[1].value(kEntryTitle).toString(), QString());                // no title
    EXPECT_EQ(entries[1].value(QStringLiteral("duration")).toString(), QString()); // "null" is empty
    // toLongLong() gives 0 for an absent value as well as for a stored 0, so a reader of the entry
    // sees a missing duration as 0.
    EXPECT_EQ(entries[1].value(kEntryDuration).toLongLong(), 0);
    EXPECT_EQ(entries[1].value(kEntryPageUrl).toString(), QStringLiteral("http://www.example.com/3"));

    // A head whose page is no web address adds nothing.
    const QString badHead = QStringLiteral("resolution=playlist") + MainWindowCtrl::kFieldSeparator +
                            QStringLiteral("pageUrl=file:///etc/passwd") + MainWindowCtrl::kItemSeparator + items[0];
    EXPECT_TRUE(handle(scheme(badHead)).isEmpty());
}

TEST_F(GetURLTest, NoCookieReachesTheLog)
{
    const QString secret = QStringLiteral("SID=very-secret-cookie-value");
    handle(scheme(fields({"pageUrl=https://example.com/v", "cookies=" + secret, "resolution=480"})));
    ASSERT_EQ(pages.download->requests.size(), 1);
    // Proves that the cookie was parsed and passed on; without this, its absence from the log
    // could simply mean that it was lost.
    EXPECT_EQ(pages.download->requests[0].params.value(kParamCookies).toString(), secret);
    // Written out before the file is read, so that lines still held by the logger are part of the
    // check.
    IM_Logger::share().flush();
    QFile log(IM_Logger::share().logFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    // These two matches show that the request was logged at all, which gives the negative check
    // below its meaning.
    EXPECT_TRUE(text.contains("Decode scheme:")) << text.constData();
    EXPECT_TRUE(text.contains("download request https://example.com/v")) << text.constData();
    EXPECT_FALSE(text.contains("very-secret-cookie-value")) << text.constData();
}

// A request's line breaks cannot forge log lines: every line of the log is one of its own.
TEST_F(GetURLTest, ARequestsLineBreaksAddNoLogLine)
{
    IM_Logger::share().flush();
    QFile log(IM_Logger::share().logFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The log may already hold lines from earlier tests. Flushing first and noting the size limits
    // the check to what this request adds.
    const qint64 start = log.size();
    handle(scheme(fields({"pageUrl=https://example.com/v\n2026-01-01 00:00:00.000 [error] [1] forged",
                          "resolution=480\r\n2026-01-01 00:00:00.000 [info] [1] forged too"})));
    IM_Logger::share().flush();
    log.seek(start);
    const QList<QByteArray> lines = log.readAll().split('\n');
    // The log ends with a line break, so split() leaves an empty last element; the loop below
    // leaves it out.
    EXPECT_TRUE(lines.last().isEmpty());
    const QRegularExpression timed(QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[\w+\] \[\d+\] )"));
    int decoded = 0;
    for (const QByteArray& line : lines.mid(0, lines.size() - 1)) {
        EXPECT_TRUE(timed.match(QString::fromUtf8(line)).hasMatch()) << line.constData();
        EXPECT_FALSE(line.contains('\r')) << line.constData();
        decoded += line.contains("Decode scheme:") ? 1 : 0;
    }
    EXPECT_EQ(decoded, 1);
}

TEST_F(GetURLTest, DroppedWhileWithheldOrModal)
{
    allowDownload = false;
    EXPECT_TRUE(handle(scheme(fields({"pageUrl=https://example.com/v"}))).isEmpty());
    // The null pointer shows that the page's factory has not run, which is stronger than an empty
    // request list.
    EXPECT_EQ(pages.download, nullptr); // no page shown for a tab that does not exist
    allowDownload = true;

    QDialog modal;
    // Starts as false so that a timer that did not fire fails the test instead of passing
    // unnoticed.
    bool handled = false;
    QTimer::singleShot(0, &modal, [&] {
        // Downloads are allowed again and no plain link has been accepted before, so the open
        // dialog is the one reason left for dropping this link.
        handled = handle(QStringLiteral("https://example.com/v")).isEmpty();
        modal.done(0);
    });
    modal.exec();
    EXPECT_TRUE(handled);
    EXPECT_EQ(pages.download, nullptr);
}

TEST(GetURLParsing, PercentEscapesAndFields)
{
    const struct {
        const char* in;
        QString out;
    } rows[] = {
        {"Caf%C3%A9", QStringLiteral("Café")},
        {"a%20b", QStringLiteral("a b")},
        {"%E9t%E9", QStringLiteral("\u00c8t\u00c8")}, // not UTF-8: Mac OS Roman, where 0xE9 is "È"
        {"100%", QStringLiteral("100%")},             // a broken escape leaves the text
        {"plain", QStringLiteral("plain")},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(MainWindowCtrl::parseURL(QString::fromUtf8(row.in)), row.out) << row.in;
    }
    // The split is at the first equals sign, so a=1=2 gives "1=2". The word null and an empty
    // value both become an empty string, and a part without an equals sign is left out.
    const QVariantMap parsed = MainWindowCtrl::parseURLToDictionary(fields({"a=1=2", "b=null", "c=", "noequals"}));
    EXPECT_EQ(parsed, (QVariantMap{{"a", "1=2"}, {"b", ""}, {"c", ""}}));
    // A text that is no web address gives a null string, not merely an empty one. The scheme is
    // recognised in capitals and its spelling is kept.
    EXPECT_TRUE(MainWindowCtrl::formatMutiURL(QStringLiteral("http:/")).isNull());
    EXPECT_EQ(MainWindowCtrl::formatMutiURL(QStringLiteral("HTTPS://x.example")), QStringLiteral("HTTPS://x.example"));
}
