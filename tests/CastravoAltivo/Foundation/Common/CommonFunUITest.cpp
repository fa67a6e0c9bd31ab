/*
 * Checks the CommonFunUI helpers: bundle settings, links, small texts and numbers, free file
 * names, folder listings, menus, stored folders, JSON and showing files in the file manager. They
 * are called without an object, so what lasts between calls lives elsewhere: in the user defaults,
 * the environment, Qt's URL handlers, the session bus and the test home. Tests that open links or
 * folders first put an OpenedUrls on the stack to record them, and those that install a translator
 * or switch the sandbox variable undo it at their end. The file tests work in folders of their own
 * under the test home.
 */
#include "Foundation/Common/CommonFunUI.h"
#include "Foundation/Common/CommonConstants.h"

#include "Platform/UserDefaults.h"

#include "support/FakeFileManager.h"
#include "support/PrivateSessionBus.h"
#include "support/TestHome.h"
#include "support/TestWait.h"

#include <QDBusConnection>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTranslator>
#include <QWidget>
#include <QtNumeric>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Receives what the desktop would have opened, so no test ever starts a browser or file manager.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    // Also takes over the schemes that openURL must refuse, so a link that slips through is
    // recorded and fails the test instead of starting a program.
    OpenedUrls()
    {
        for (const char* scheme : {"http", "https", "mailto", "file", "javascript", "ftp"}) {
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
        }
    }
    ~OpenedUrls() override
    {
        // Has to name the same schemes as the constructor, or a handler would stay registered
        // after this object is gone.
        for (const char* scheme : {"http", "https", "mailto", "file", "javascript", "ftp"}) {
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        }
    }
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.append(url); }
};

// Makes the missing folders above the path, then a file of one byte, replacing what was there. A
// failed open is reported but ends only this helper, not the test that called it.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

TEST(CommonFunUIBundle, ReadsTheInfoPlistResource)
{
    EXPECT_EQ(CommonFunUI::bundleDisplayName(), QStringLiteral("Castravo Altivo"));
    EXPECT_EQ(CommonFunUI::bundleForKey(kInfoPlistLogName).toString(), QStringLiteral("CastravoAltivo"));
    EXPECT_FALSE(CommonFunUI::bundleForKey(kInfoPlistBundleVersion).toString().isEmpty());
    // Every link to the maker's sites is a placeholder setting.
    for (const QString& key :
         {kInfoPlistHomePageURL, kInfoPlistProductPageURL, kInfoPlistCustomerServiceURL, kInfoPlistSupportURL,
          kInfoPlistUnConnectFAQURL, kInfoPlistVlcPlayerSupportURL, kInfoPlistProresCodecSupportURL,
          kInfoPlistAvidCodecSupportURL, kInfoPlistDVDIFOLoadURL}) {
        const QUrl url(CommonFunUI::mainBundleInfoForKey(key).toString());
        // The dot in the second comparison matters: without it, a foreign host that merely ends in
        // the same letters would pass.
        EXPECT_TRUE(url.host() == QLatin1String("example.com") || url.host().endsWith(QLatin1String(".example.com")))
            << qPrintable(key);
    }
    // An unknown key answers an invalid QVariant, which callers can tell from a setting that is
    // present but empty.
    EXPECT_FALSE(CommonFunUI::mainBundleInfoForKey(QStringLiteral("NoSuchKey")).isValid());
    // No switch address is shipped: a default start asks no server.
    EXPECT_FALSE(CommonFunUI::mainBundleInfoForKey(kInfoPlistRiskState).isValid());
    EXPECT_FALSE(CommonFunUI::mainBundleInfoForKey(kInfoPlistAvoidPatentRiskURL).isValid());
}

TEST(CommonFunUIOpen, OpensOnlyWebAndMailLinks)
{
    OpenedUrls opened;
    EXPECT_TRUE(CommonFunUI::openURL(QStringLiteral("https://www.example.com/a b?q=é")));
    EXPECT_TRUE(CommonFunUI::openURL(QStringLiteral("mailto:help@example.com")));
    // The scheme counts in any letter case.
    EXPECT_TRUE(CommonFunUI::openURL(QStringLiteral("HTTP://example.com/")));
    ASSERT_EQ(opened.urls.size(), 3);
    // Raw spaces and accents are accepted and encoded: the space becomes %20 and é its two UTF-8
    // bytes, C3 A9.
    EXPECT_EQ(opened.urls.at(0).toString(QUrl::FullyEncoded), QStringLiteral("https://www.example.com/a%20b?q=%C3%A9"));

    // Refused means two things here: the answer is false and nothing reaches the handlers, which
    // the unchanged count after the loop confirms.
    for (const char* refused : {"", "file:///etc/passwd", "javascript:alert(1)", "ftp://example.com/x", "no scheme"}) {
        EXPECT_FALSE(CommonFunUI::openURL(QString::fromUtf8(refused))) << refused;
    }
    EXPECT_EQ(opened.urls.size(), 3);

    // Mail links keep only the message fields: no program is asked to attach a file.
    const struct {
        const char* in;
        const char* out;
    } mails[] = {
        {"mailto:x@example.com?attach=/home/u/.ssh/id_rsa", "mailto:x@example.com"},
        {"mailto:x@example.com?subject=Hi&Attach=/a&body=b%26c&attachment=/x&CC=y@example.com",
         "mailto:x@example.com?subject=Hi&body=b%26c&CC=y@example.com"},
        {"mailto:x@example.com?%61ttach=/a&to=z@example.com", "mailto:x@example.com?to=z@example.com"},
    };
    // Field names are compared decoded and in any letter case, so Attach and %61ttach both go. The
    // fields that stay keep their order and their encoding: %26 in the body must not turn into a
    // bare & that would start a new field. With no field left, the question mark goes too.
    for (const auto& mail : mails) {
        // Emptied each turn, so the size and the first entry speak for this row alone.
        opened.urls.clear();
        EXPECT_TRUE(CommonFunUI::openURL(QUrl(QString::fromUtf8(mail.in))));
        ASSERT_EQ(opened.urls.size(), 1) << mail.in;
        EXPECT_EQ(opened.urls.first().toString(QUrl::FullyEncoded).toStdString(), mail.out) << mail.in;
    }

    EXPECT_TRUE(CommonFunUI::openMainBundleURLForKey(kInfoPlistSupportURL));
    EXPECT_EQ(opened.urls.last().toString(), CommonFunUI::mainBundleInfoForKey(kInfoPlistSupportURL).toString());
    // A key without a setting opens nothing and answers false.
    EXPECT_FALSE(CommonFunUI::openMainBundleURLForKey(QStringLiteral("NoSuchKey")));
}

TEST(CommonFunUIText, MarkersDurationsAndSmallTexts)
{
    const struct {
        const char* text;
        const char* left;
        const char* right;
        const char* between; // nullptr: none
    } markers[] = {{"PT1H2M3S", "PT", "H", "1"},   {"PT1H", "H", "M", nullptr}, {"abcXYZdef", "c", "d", "XYZ"},
                   {"abcXYZdef", "C", "D", "XYZ"}, {"H", "H", "M", nullptr},    {"aXb", "b", "a", nullptr},
                   {"ab", "a", "b", ""},           {"aab", "aa", "a", nullptr}};
    // The right marker is looked for behind the end of the left one, and letter case is ignored.
    // In "aab" the left marker "aa" uses up both letters, so no "a" follows and there is no match;
    // in "aXb" the "a" stands before the "b" and does not count either. In "ab" the markers touch,
    // which is a match with nothing in between.
    for (const auto& row : markers) {
        const QString between = CommonFunUI::fetchStr(QString::fromLatin1(row.text), QString::fromLatin1(row.left),
                                                      QString::fromLatin1(row.right));
        if (row.between) {
            EXPECT_EQ(between, QString::fromLatin1(row.between)) << row.text;
            // Comparing is not enough, because a null QString equals an empty one. Null means a
            // marker was not found, empty means they stand side by side.
            EXPECT_FALSE(between.isNull()) << row.text;
        } else {
            EXPECT_TRUE(between.isNull()) << row.text;
        }
    }

    const struct {
        const char* in;
        const char* out;
    } durations[] = {{"PT1H2M3S", "01:02:03"}, {"PT15M33S", "15:33"}, {"PT45S", "00:45"},
                     {"PT1H3S", "01:00:03"},   {"PT2M", "02:00"},     {"P1D", "P1D"}};
    // Hours appear only when given, minutes and seconds always with two digits: PT1H3S fills in
    // the minutes as 01:00:03, and PT45S becomes 00:45. A text of another form, such as P1D, comes
    // back unchanged.
    for (const auto& row : durations) {
        EXPECT_EQ(CommonFunUI::formatYoutobeDuration(QString::fromLatin1(row.in)), QString::fromLatin1(row.out))
            << row.in;
    }

    // Each lower-case occurrence is changed; the one in capitals is left alone.
    EXPECT_EQ(CommonFunUI::samsungToSamSung(QStringLiteral("samsung SAMSUNG samsung")),
              QStringLiteral("Samsung SAMSUNG Samsung"));
    EXPECT_EQ(CommonFunUI::deviceNameWithKey(QStringLiteral("iPad4,2")), QStringLiteral("iPad Air (Celluar)"));
    // A model that is not known is answered with its own key, so there is still something to
    // display.
    EXPECT_EQ(CommonFunUI::deviceNameWithKey(QStringLiteral("iPhone99,1")), QStringLiteral("iPhone99,1"));
    // 32 hex digits and 4 hyphens, without the braces that QUuid adds by default.
    EXPECT_EQ(CommonFunUI::uuid().size(), 36);
    EXPECT_NE(CommonFunUI::uuid(), CommonFunUI::uuid());

    const struct {
        int64_t size;
        double duration;
        int bitrate;
    } rates[] = {{4'000'000, 100, 320000},
                 {3'999'999, 100, 256000},
                 {3'199'999, 100, 128000},
                 {123, 0, 128000},
                 {5'000'000, 100, 38316},
                 // Saturated, or the fallback when the rate is no number.
                 {std::numeric_limits<int64_t>::max(), 1e-300, std::numeric_limits<int>::max()},
                 {1'000'000, std::numeric_limits<double>::denorm_min(), std::numeric_limits<int>::max()},
                 {1'000'000, std::numeric_limits<double>::quiet_NaN(), 128000},
                 {1'000'000, std::numeric_limits<double>::infinity(), 128000},
                 {std::numeric_limits<int64_t>::min(), 1, 128000}};
    // The rate behind the first rows is size * 8 / duration: 4'000'000 over 100 is exactly 320000,
    // one less falls to 256000, and 3'199'999 gives 255999.92 and falls to 128000. A zero,
    // infinite or undefined duration and a negative size answer 128000 as well, and a rate too big
    // for an int stops at its maximum.
    for (const auto& row : rates) {
        EXPECT_EQ(CommonFunUI::calcBitrate(row.size, row.duration), row.bitrate) << row.size;
    }
}

TEST(CommonFunUIText, AttributedStrings)
{
    // A null text gives no value at all, while attributedString below answers an empty string for
    // it.
    EXPECT_FALSE(CommonFunUI::makeupString(QString(), {}).has_value());
    const auto made = CommonFunUI::makeupString(QStringLiteral("x"), {{kUnderlineStyleAttributeName, 1}});
    ASSERT_TRUE(made.has_value());
    EXPECT_TRUE(made->attributesAtIndex(0).fontUnderline());
    // Only what was passed in is set: without an alignment there is no paragraph style.
    EXPECT_FALSE(made->paragraphStyle().has_value());

    EXPECT_TRUE(CommonFunUI::attributedString(QString(), QFont(), QColor(Qt::red), Qt::AlignCenter, true).isEmpty());
    const AttributedString plain =
        CommonFunUI::attributedString(QStringLiteral("Title"), std::nullopt, std::nullopt, Qt::AlignRight, false);
    // A missing font or colour leaves the property unset instead of writing a default, so whoever
    // draws the text can still choose.
    EXPECT_FALSE(plain.attributesAtIndex(0).hasProperty(QTextFormat::FontPointSize));
    EXPECT_FALSE(plain.attributesAtIndex(0).hasProperty(QTextFormat::ForegroundBrush));
    ASSERT_TRUE(plain.paragraphStyle().has_value());
    EXPECT_EQ(plain.paragraphStyle()->qtAlignment(), Qt::AlignRight);
    EXPECT_FALSE(plain.attributesAtIndex(0).fontUnderline());
    QFont font;
    font.setPointSize(17);
    const AttributedString styled =
        CommonFunUI::attributedString(QStringLiteral("Title"), font, QColor(1, 2, 3), Qt::AlignCenter, true);
    // Index 4 is the last letter of "Title", so the attributes have to cover the whole text.
    EXPECT_EQ(styled.fontAtIndex(4).pointSize(), 17);
    EXPECT_EQ(styled.attributesAtIndex(4).foreground().color(), QColor(1, 2, 3));
    // AlignCenter holds a horizontal and a vertical part; a paragraph keeps only the horizontal
    // one.
    EXPECT_EQ(styled.paragraphStyle()->qtAlignment(), Qt::AlignHCenter);
    EXPECT_TRUE(styled.attributesAtIndex(4).fontUnderline());
}

TEST(CommonFunUINumbers, RandomFloatsStayInRange)
{
    for (int i = 0; i < 2000; ++i) {
        const float value = CommonFunUI::randomFloatBetween(0.1f, 0.2f);
        EXPECT_GE(value, 0.1f);
        // The largest value lies 0.0001 below the upper end, and the 1e-6 takes up float rounding.
        EXPECT_LE(value, 0.1999f + 1e-6f);
    }
    EXPECT_EQ(CommonFunUI::randomFloatBetween(0.5f, 0.5f), 0.5f);
    // Ends that are equal or the wrong way round answer the lower argument as it is.
    EXPECT_EQ(CommonFunUI::randomFloatBetween(0.7f, 0.2f), 0.7f);

    // Ends far beyond the 32-bit step count, infinite or not numbers.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float low;
        float high;
    } wide[] = {{0, 1e6f}, {-1e6f, 0},  {-std::numeric_limits<float>::max(), std::numeric_limits<float>::max()},
                {0, inf},  {-inf, inf}, {1e30f, 2e30f}};
    for (const auto& row : wide) {
        bool varies = false;
        for (int i = 0; i < 20; ++i) {
            const float value = CommonFunUI::randomFloatBetween(row.low, row.high);
            // The lower end may come up, the upper may not, even where the span between them
            // overflows a float.
            EXPECT_TRUE(value >= row.low && value < row.high) << row.low << " " << row.high << " " << value;
            // Compares two separate draws. A pair may be equal by chance, so one difference in 20
            // turns is enough.
            varies = varies || value != CommonFunUI::randomFloatBetween(row.low, row.high);
        }
        // Only the first two rows are held to this; for the rows with huge or infinite ends the
        // range alone is checked.
        if (row.low > -1e20f && row.high < 1e20f) {
            EXPECT_TRUE(varies) << row.low << " " << row.high;
        }
    }
    // A lower end that is not a number comes back as it is, and since NaN equals nothing, not even
    // itself, isnan has to find it. With a NaN upper end the answer is the lower one.
    EXPECT_TRUE(std::isnan(CommonFunUI::randomFloatBetween(nan, 1)));
    EXPECT_EQ(CommonFunUI::randomFloatBetween(1, nan), 1.0f);
}

TEST(CommonFunUIFiles, FreeNamesAndFolders)
{
    const QString folder = TestHome::path() + QStringLiteral("/names");
    touch(folder + QStringLiteral("/b.mp4"));
    // The number starts at 1 and goes between name and extension, after a space.
    EXPECT_EQ(CommonFunUI::filePathWithExistFile(folder + QStringLiteral("/b.mp4")),
              folder + QStringLiteral("/b 1.mp4"));
    touch(folder + QStringLiteral("/b 1.mp4"));
    EXPECT_EQ(CommonFunUI::filePathWithExistFile(folder + QStringLiteral("/b.mp4")),
              folder + QStringLiteral("/b 2.mp4"));
    EXPECT_EQ(CommonFunUI::filePathWithExistFile(folder + QStringLiteral("/free.mp4")),
              folder + QStringLiteral("/free.mp4"));
    // No extension: no trailing dot.
    touch(folder + QStringLiteral("/README"));
    EXPECT_EQ(CommonFunUI::filePathWithExistFile(folder + QStringLiteral("/README")),
              folder + QStringLiteral("/README 1"));

    // A link to nothing takes its name: writing there would create the link's target.
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("/nowhere"), folder + QStringLiteral("/dangling.mp4")));
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("/nowhere"), folder + QStringLiteral("/dangling 1.mp4")));
    // QFileInfo::exists follows links and would call both names free, so the links themselves have
    // to be looked at. With "dangling" and "dangling 1" taken, 2 is next.
    EXPECT_EQ(CommonFunUI::filePathWithExistFile(folder + QStringLiteral("/dangling.mp4")),
              folder + QStringLiteral("/dangling 2.mp4"));
    EXPECT_EQ(CommonFunUI::getNoExistsFileName(QStringLiteral("dangling"), folder, QStringLiteral("mp4")),
              folder + QStringLiteral("/dangling 2.mp4"));

    touch(folder + QStringLiteral("/clip"));
    // An empty extension is left out together with its dot.
    EXPECT_EQ(CommonFunUI::getNoExistsFileName(QStringLiteral("clip"), folder, QString()),
              folder + QStringLiteral("/clip 1"));
    touch(folder + QStringLiteral("/clip 1"));
    EXPECT_EQ(CommonFunUI::getNoExistsFileName(QStringLiteral("clip"), folder, QString()),
              folder + QStringLiteral("/clip 2"));
    EXPECT_EQ(CommonFunUI::getNoExistsFileName(QStringLiteral("b"), folder, QStringLiteral("mp4")),
              folder + QStringLiteral("/b 2.mp4"));
    // Without a name or without a folder there is no path to offer, and the answer is empty.
    EXPECT_TRUE(CommonFunUI::getNoExistsFileName(QString(), folder, QString()).isEmpty());
    EXPECT_TRUE(CommonFunUI::getNoExistsFileName(QStringLiteral("x"), QString(), QString()).isEmpty());

    const QString made = folder + QStringLiteral("/a/b/c");
    EXPECT_TRUE(CommonFunUI::createDir(made));
    EXPECT_TRUE(QFileInfo(made).isDir());
    // A folder that is already there counts as success, whereas a file of that name, as in the
    // next check, does not.
    EXPECT_TRUE(CommonFunUI::createDir(made));
    EXPECT_FALSE(CommonFunUI::createDir(folder + QStringLiteral("/clip")));

    touch(made + QStringLiteral("/inside.txt"));
    // Takes a folder with everything in it.
    EXPECT_TRUE(CommonFunUI::deleteFile(folder + QStringLiteral("/a")));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/a")));
    // Already gone is success too: what matters is that nothing is left at the path.
    EXPECT_TRUE(CommonFunUI::deleteFile(folder + QStringLiteral("/a")));
    // A link to a folder goes, the folder stays.
    QDir().mkpath(folder + QStringLiteral("/kept"));
    touch(folder + QStringLiteral("/kept/file"));
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("/kept"), folder + QStringLiteral("/link")));
    EXPECT_TRUE(CommonFunUI::deleteFile(folder + QStringLiteral("/link")));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/kept/file")));
}

TEST(CommonFunUIFiles, ListsByExtensionRecursivelyWithoutLooping)
{
    const QString root = TestHome::path() + QStringLiteral("/media");
    touch(root + QStringLiteral("/a.MP4"));
    touch(root + QStringLiteral("/b.mov"));
    touch(root + QStringLiteral("/notes.txt"));
    touch(root + QStringLiteral("/sub/c.mp4"));
    // Points back to the top folder, so a listing that followed links would go round through
    // sub/loop without end.
    ASSERT_TRUE(QFile::link(root, root + QStringLiteral("/sub/loop")));

    QStringList found = CommonFunUI::getFilesFromDirectory(root, {QStringLiteral("mp4"), QStringLiteral("MOV")});
    // The order of directory entries is not fixed, so the result is sorted before the comparison.
    found.sort();
    // Extensions match in any letter case, on the side of the file (a.MP4) and on that of the
    // filter (MOV).
    EXPECT_EQ(found, (QStringList{root + QStringLiteral("/a.MP4"), root + QStringLiteral("/b.mov"),
                                  root + QStringLiteral("/sub/c.mp4")}));
    // An empty list of extensions matches nothing, rather than everything.
    EXPECT_TRUE(CommonFunUI::getFilesFromDirectory(root, {}).isEmpty());
    // The first argument has to be a folder; a file yields nothing even when its extension fits.
    EXPECT_TRUE(CommonFunUI::getFilesFromDirectory(root + QStringLiteral("/a.MP4"), {QStringLiteral("mp4")}).isEmpty());

    bool hasDir = false;
    const QStringList mixed =
        CommonFunUI::getFilesFromArrayURL({QUrl::fromLocalFile(root + QStringLiteral("/b.mov")),
                                           root + QStringLiteral("/notes.txt"), root + QStringLiteral("/missing.mp4")},
                                          {QStringLiteral("mov"), QStringLiteral("txt")}, &hasDir);
    // URLs and plain paths may be mixed, and the order given is kept. The file that does not exist
    // is dropped without a word.
    EXPECT_EQ(mixed, (QStringList{root + QStringLiteral("/b.mov"), root + QStringLiteral("/notes.txt")}));
    EXPECT_FALSE(hasDir);
    const QStringList withFolder = CommonFunUI::getFilesFromArrayURL(
        {QUrl::fromLocalFile(root + QStringLiteral("/sub"))}, {QStringLiteral("mp4")}, &hasDir);
    // Set as soon as a folder is among the entries; its files are then listed as well.
    EXPECT_TRUE(hasDir);
    EXPECT_TRUE(withFolder.contains(root + QStringLiteral("/sub/c.mp4")));
}

TEST(CommonFunUIFiles, TemporaryPathIsMadeOrEmpty)
{
    const QString path = CommonFunUI::temporaryPath();
    // The closing slash is part of the answer, so a file name can be appended directly.
    EXPECT_TRUE(path.endsWith(QLatin1Char('/')));
    EXPECT_TRUE(path.contains(QStringLiteral("/Castravo/Temporary/")));
    EXPECT_TRUE(QFileInfo(path).isDir());

    // A file where the music folder's product folder should be: nothing can be made there.
    const QString blocked = path.left(path.indexOf(QStringLiteral("/Temporary/")));
    // Stops the test unless the cut path really is the product folder, because the next line
    // deletes that whole tree.
    ASSERT_TRUE(blocked.endsWith(QStringLiteral("/Castravo")));
    ASSERT_TRUE(QDir(blocked).removeRecursively());
    touch(blocked);
    EXPECT_TRUE(CommonFunUI::temporaryPath().isEmpty());
}

TEST(CommonFunUIWindows, CentresAndLocalisesMenus)
{
    QWidget parent;
    parent.setGeometry(0, 0, 600, 400);
    QWidget window;
    window.setGeometry(10, 10, 301, 100);
    // (600 - 301) / 2 = 149.5 is cut to 149, and (400 - 100) / 2 = 150. The size stays as it was.
    EXPECT_EQ(CommonFunUI::centerRectFromWindow(&window, &parent), QRect(149, 150, 301, 100));
    CommonFunUI::centerWindow(&window, &parent);
    EXPECT_EQ(window.geometry(), QRect(149, 150, 301, 100));
    // Without a window the size counts as 0 by 0, which leaves the parent's centre.
    EXPECT_EQ(CommonFunUI::centerRectFromWindow(nullptr, &parent), QRect(300, 200, 0, 0));

    // Knows two words, and only in the context "Localizable". For anything else it returns a null
    // string, which Qt takes as no translation, so the source text stays.
    class German : public QTranslator {
    public:
        QString translate(const char* context, const char* source, const char*, int) const override
        {
            if (qstrcmp(context, "Localizable") != 0) {
                return {};
            }
            if (qstrcmp(source, "File") == 0) {
                return QStringLiteral("Datei");
            }
            if (qstrcmp(source, "Open") == 0) {
                return QStringLiteral("Öffnen");
            }
            return {};
        }
        // installTranslator asks this, and the base class answers true as long as no translation
        // file is loaded.
        bool isEmpty() const override { return false; }
    } german;
    QCoreApplication::installTranslator(&german);
    QMenu menu(QStringLiteral("File"));
    QAction* open = menu.addAction(QStringLiteral("Open"));
    QMenu* sub = menu.addMenu(QStringLiteral("Open"));
    QAction* inner = sub->addAction(QStringLiteral("File"));
    QAction* other = menu.addAction(QStringLiteral("Other"));
    // With false, the menu's title and its own actions are translated, but not the actions inside
    // a submenu: the inner one still reads "File". With true, the submenu's actions follow.
    CommonFunUI::localizeMenu(&menu, false);
    EXPECT_EQ(menu.title(), QStringLiteral("Datei"));
    EXPECT_EQ(open->text(), QStringLiteral("Öffnen"));
    EXPECT_EQ(other->text(), QStringLiteral("Other"));
    EXPECT_EQ(inner->text(), QStringLiteral("File"));
    CommonFunUI::localizeMenu(&menu, true);
    EXPECT_EQ(inner->text(), QStringLiteral("Datei"));
    // Translators apply to the whole application, so this one is removed before the next test.
    QCoreApplication::removeTranslator(&german);

    EXPECT_FALSE(CommonFunUI::localLanguage().isEmpty());
    EXPECT_EQ(CommonFunUI::localLanguage(), CommonFunUI::localLanguage().toLower());
}

TEST(CommonFunUIFolders, PlainPathsRoundTrip)
{
    // Everything below holds for plain paths only; in a sandbox, folders are stored in another
    // form.
    ASSERT_FALSE(CommonFunUI::sandboxEnabled());
    const QString folder = TestHome::path() + QStringLiteral("/out");
    // An empty folder is refused and leaves nothing behind under the key.
    EXPECT_FALSE(CommonFunUI::setDir(QString(), QStringLiteral("convertedPath")));
    EXPECT_TRUE(CommonFunUI::dirForPreferencesKey(QStringLiteral("convertedPath")).isEmpty());
    // Not sandboxed, any path text is kept, even of a folder not made yet.
    EXPECT_TRUE(CommonFunUI::setDir(folder, QStringLiteral("convertedPath")));
    EXPECT_EQ(CommonFunUI::dirForPreferencesKey(QStringLiteral("convertedPath")), folder);
    // Reads the stored value without the helper: it is the path text itself.
    EXPECT_EQ(UserDefaults::standard().objectForKey(QStringLiteral("convertedPath")), QVariant(folder));
}

TEST(CommonFunUIFolders, SandboxedBookmarksResolveOnlyWhenSandboxed)
{
    // A non-empty value of this variable switches the sandbox rules on, an empty one off. The
    // answer must be worked out at each call, since the test changes it several times in one run.
    qputenv("APP_SANDBOX_CONTAINER_ID", "castravo-test");
    ASSERT_TRUE(CommonFunUI::sandboxEnabled());
    const QString folder = TestHome::path() + QStringLiteral("/chosen");
    // The folder does not exist yet, and a bookmark needs a real one: the call fails and nothing
    // is stored.
    EXPECT_FALSE(CommonFunUI::setDir(folder, QStringLiteral("DownloadDirectoryPath")));
    EXPECT_FALSE(UserDefaults::standard().objectForKey(QStringLiteral("DownloadDirectoryPath")).isValid());

    QDir().mkpath(folder);
    EXPECT_TRUE(CommonFunUI::setDir(folder, QStringLiteral("DownloadDirectoryPath")));
    // In a sandbox the setting holds bytes instead of text. Resolving them gives the canonical
    // path, with any links on the way followed.
    EXPECT_EQ(UserDefaults::standard().objectForKey(QStringLiteral("DownloadDirectoryPath")).typeId(),
              QMetaType::QByteArray);
    EXPECT_EQ(CommonFunUI::dirForPreferencesKey(QStringLiteral("DownloadDirectoryPath")),
              QFileInfo(folder).canonicalFilePath());

    // A plain text is no bookmark while sandboxed, and a bookmark no path text while not.
    UserDefaults::standard().setObject(folder, QStringLiteral("plain"));
    EXPECT_TRUE(CommonFunUI::dirForPreferencesKey(QStringLiteral("plain")).isEmpty());
    qputenv("APP_SANDBOX_CONTAINER_ID", "");
    ASSERT_FALSE(CommonFunUI::sandboxEnabled());
    EXPECT_TRUE(CommonFunUI::dirForPreferencesKey(QStringLiteral("DownloadDirectoryPath")).isEmpty());

    // A bookmark of a folder that is gone resolves to nothing.
    qputenv("APP_SANDBOX_CONTAINER_ID", "castravo-test");
    QDir(folder).removeRecursively();
    EXPECT_TRUE(CommonFunUI::dirForPreferencesKey(QStringLiteral("DownloadDirectoryPath")).isEmpty());
    // The environment belongs to the whole process; left set, it would turn the sandbox rules on
    // for tests that count on plain paths.
    qunsetenv("APP_SANDBOX_CONTAINER_ID");
}

TEST(CommonFunUIJson, ParsesAndWrites)
{
    // QVariant compares numbers by value across number types, so the expected int 1 matches
    // whichever type the parser chose.
    EXPECT_EQ(CommonFunUI::deserializeJson(QStringLiteral(R"({"a": [1, "two"], "b": {"c": true}})")).toMap(),
              (QVariantMap{{QStringLiteral("a"), QVariantList{1, QStringLiteral("two")}},
                           {QStringLiteral("b"), QVariantMap{{QStringLiteral("c"), true}}}}));
    EXPECT_EQ(CommonFunUI::deserializeJson(QStringLiteral("[1,2]")).toList().size(), 2);
    for (const char* bad : {"", "{", "not json", "{\"a\":}"}) {
        // Broken text gives an invalid QVariant, never a half-filled map.
        EXPECT_FALSE(CommonFunUI::deserializeJson(QString::fromLatin1(bad)).isValid()) << bad;
    }

    const QVariantMap map{{QStringLiteral("name"), QStringLiteral("clip")}, {QStringLiteral("n"), 3}};
    // QVariantMap is sorted by key, so the order of the output is fixed: "n" comes before "name".
    EXPECT_EQ(CommonFunUI::serializeDictionary(map, false), QStringLiteral(R"({"n":3,"name":"clip"})"));
    // The second argument spreads the text over several lines; the next check shows that it still
    // parses to the same map.
    EXPECT_TRUE(CommonFunUI::serializeDictionary(map, true).contains(QLatin1Char('\n')));
    EXPECT_EQ(CommonFunUI::deserializeJson(CommonFunUI::serializeDictionary(map, true)).toMap(), map);
    // JSON has no NaN. The answer is an empty object, which still parses, rather than an empty
    // string, and the date below is treated alike.
    EXPECT_EQ(CommonFunUI::serializeDictionary({{QStringLiteral("bad"), qQNaN()}}, false), QStringLiteral("{}"));
    EXPECT_EQ(CommonFunUI::serializeDictionary({{QStringLiteral("when"), QDateTime::currentDateTime()}}, false),
              QStringLiteral("{}"));
}

// --- reveal in the file manager, against a private bus

TEST(CommonFunUIReveal, AsksTheFileManagerOverDBus)
{
    // A private bus becomes the session bus, so the request reaches the fake and not the file
    // manager of whoever runs the test.
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning()) << qPrintable(bus.error());
    bus.makeSessionBus();
    FakeFileManager fake;
    ASSERT_TRUE(fake.serveOn(bus));
    OpenedUrls opened;

    const QString file = TestHome::path() + QStringLiteral("/shown dir/clip é.mp4");
    touch(file);
    CommonFunUI::showFileInFinder(file);
    ASSERT_TRUE(TestWait::until([&] { return !fake.shown.isEmpty(); })) << "no ShowItems call";
    // Files are passed as fully encoded URLs, which the space and the accent in this path put to
    // the test.
    EXPECT_EQ(fake.shown.first(), QStringList{QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)});
    // The condition never holds, so this simply keeps waiting for 100 ms: time for a late fallback
    // to open the folder before the next line checks that none did.
    TestWait::until([] { return false; }, 100);
    EXPECT_TRUE(opened.urls.isEmpty());

    CommonFunUI::showDirectoryInFinder(TestHome::path());
    // A folder goes straight to the URL opener and is there as soon as the call returns, so no
    // wait is needed.
    ASSERT_EQ(opened.urls.size(), 1);
    EXPECT_EQ(opened.urls.first(), QUrl::fromLocalFile(TestHome::path()));
}

TEST(CommonFunUIReveal, OpensTheFoldersWhenNoFileManagerAnswers)
{
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning()) << qPrintable(bus.error());
    // No fake file manager is served on this bus, so the request fails and the fallback has to
    // step in.
    bus.makeSessionBus();
    OpenedUrls opened;
    const QString first = TestHome::path() + QStringLiteral("/one/a.mp4");
    const QString second = TestHome::path() + QStringLiteral("/one/b.mp4");
    const QString third = TestHome::path() + QStringLiteral("/two/c.mp4");
    for (const QString& path : {first, second, third}) {
        touch(path);
    }
    // The first two files share a folder, so it is opened once: three files give two folders, in
    // the order they were first met. The web address is no local file and is left out.
    CommonFunUI::showFileInFinders({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second), QUrl::fromLocalFile(third),
                                    QUrl(QStringLiteral("https://example.com/not-a-file"))});
    // The fallback starts only after the bus has answered with an error, so the folders arrive
    // later. The comparison below then catches any beyond the two.
    ASSERT_TRUE(TestWait::until([&] { return opened.urls.size() >= 2; }));
    EXPECT_EQ(opened.urls, (QList<QUrl>{QUrl::fromLocalFile(TestHome::path() + QStringLiteral("/one")),
                                        QUrl::fromLocalFile(TestHome::path() + QStringLiteral("/two"))}));
}

} // namespace

#include "CommonFunUITest.moc"
