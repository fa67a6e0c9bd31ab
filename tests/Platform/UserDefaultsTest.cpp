/*
 * Checks a settings store that answers from stored values first and registered defaults second,
 * and keeps the stored ones in a property-list file. The tests set values through one object, call
 * synchronize, and then read the file directly or through another object, so memory and disk are
 * checked separately. Further tests cover held saves, two objects sharing a file, change signals,
 * damaged files and writes from two threads. Setters take the value first and the key second,
 * which is easy to misread where both are strings.
 */
#include "Platform/UserDefaults.h"
#include "Platform/PropertyList.h"

#include "support/PlistTestData.h"
#include "support/TestHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Tests pass different names so that values saved by one do not show up in another.
QString settingsPath(const char* name)
{
    return TestHome::path() + QStringLiteral("/settings/") + QLatin1String(name) + QStringLiteral(".plist");
}

TEST(UserDefaults, RegisteredValuesAnswerOnlyWithoutStoredValue)
{
    UserDefaults defaults(settingsPath("registered"));
    defaults.registerDefaults(
        {{QStringLiteral("ConvertTaskNumber"), 2}, {QStringLiteral("convertedPath"), QStringLiteral("/a")}});
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("ConvertTaskNumber")), 2);
    defaults.setInteger(5, QStringLiteral("ConvertTaskNumber"));
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("ConvertTaskNumber")), 5);
    // Removal takes away only the stored 5, so the registered 2 shows through again.
    defaults.removeObject(QStringLiteral("ConvertTaskNumber"));
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("ConvertTaskNumber")), 2);
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("convertedPath")), QStringLiteral("/a"));
    EXPECT_FALSE(defaults.objectForKey(QStringLiteral("nothing")).isValid());
}

TEST(UserDefaults, TypedGetters)
{
    UserDefaults defaults(settingsPath("typed"));
    // Text is stored on purpose, to check that the getters convert: "YES" counts as true and "12"
    // as the number 12.
    defaults.setObject(QStringLiteral("YES"), QStringLiteral("yesText"));
    defaults.setObject(QStringLiteral("12"), QStringLiteral("numberText"));
    defaults.setObject(3.75, QStringLiteral("real"));
    defaults.setObject(QVariantList{1, QStringLiteral("b")}, QStringLiteral("list"));
    defaults.setObject(QVariantMap{{QStringLiteral("k"), true}}, QStringLiteral("map"));

    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("yesText")));
    EXPECT_FALSE(defaults.boolForKey(QStringLiteral("missing")));
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("numberText")), 12);
    // The fraction is cut off, not rounded: 3.75 gives 3, where rounding would give 4.
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("real")), 3);
    EXPECT_DOUBLE_EQ(defaults.doubleForKey(QStringLiteral("real")), 3.75);
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("real")), QStringLiteral("3.75"));
    EXPECT_EQ(defaults.arrayForKey(QStringLiteral("list")).size(), 2);
    // A value of the wrong kind gives an empty container or text instead of being wrapped or
    // converted.
    EXPECT_TRUE(defaults.arrayForKey(QStringLiteral("real")).isEmpty());
    EXPECT_TRUE(defaults.dictionaryForKey(QStringLiteral("map")).value(QStringLiteral("k")).toBool());
    EXPECT_TRUE(defaults.dictionaryForKey(QStringLiteral("list")).isEmpty());
    EXPECT_TRUE(defaults.stringForKey(QStringLiteral("list")).isEmpty());
}

TEST(UserDefaults, SlashKeysAreFlatAndSurviveARestart)
{
    const QString path = settingsPath("slashes");
    {
        // The inner scope destroys this object before the file is opened again, so the later reads
        // cannot come from its memory.
        UserDefaults defaults(path);
        defaults.setInteger(47, QStringLiteral("CastravoAltivo/LastUsedFormatID"));
        defaults.setObject(QStringLiteral("top"), QStringLiteral("CastravoAltivo"));
        defaults.setObject(QStringLiteral("deep"), QStringLiteral("LastUsedEnc/Video/Codec"));
        // The key mixes a literal "%2F", a real slash and one backslash. If slashes were escaped
        // without escaping the percent sign too, the first two could no longer be told apart.
        defaults.setObject(QStringLiteral("odd"), QStringLiteral("100%2F/\\x"));
        // Removing "CastravoAltivo" must not take "CastravoAltivo/..." with it.
        defaults.setObject(QStringLiteral("gone"), QStringLiteral("LastUsedEnc"));
        // QSettings::remove() also takes the keys below the given one, so a plain call would lose
        // "LastUsedEnc/Video/Codec", which the reopened object must still have.
        defaults.removeObject(QStringLiteral("LastUsedEnc"));
        ASSERT_TRUE(defaults.synchronize());
    }

    // The file holds the keys exactly as given, flat.
    const QVariantMap stored = PropertyList::readFile(path).toMap();
    EXPECT_EQ(stored.value(QStringLiteral("CastravoAltivo/LastUsedFormatID")).toLongLong(), 47);
    EXPECT_EQ(stored.value(QStringLiteral("CastravoAltivo")).toString(), QStringLiteral("top"));
    EXPECT_EQ(stored.value(QStringLiteral("100%2F/\\x")).toString(), QStringLiteral("odd"));
    EXPECT_FALSE(stored.contains(QStringLiteral("LastUsedEnc")));

    UserDefaults reopened(path);
    EXPECT_EQ(reopened.integerForKey(QStringLiteral("CastravoAltivo/LastUsedFormatID")), 47);
    EXPECT_EQ(reopened.stringForKey(QStringLiteral("CastravoAltivo")), QStringLiteral("top"));
    EXPECT_EQ(reopened.stringForKey(QStringLiteral("LastUsedEnc/Video/Codec")), QStringLiteral("deep"));
    EXPECT_EQ(reopened.stringForKey(QStringLiteral("100%2F/\\x")), QStringLiteral("odd"));
}

// QSettings saves by itself on the event loop's next pass; held, that save and the asked-for ones
// wait for the release.
TEST(UserDefaults, HeldAutomaticSavesWaitForTheRelease)
{
    const QString path = settingsPath("held");
    // Reads the file anew on each call, so it shows what is on disk and not what the object holds
    // in memory.
    const auto stored = [&path] { return PropertyList::readFile(path).toMap().value(QStringLiteral("day")); };
    UserDefaults defaults(path);
    defaults.holdAutomaticSaves();
    defaults.setInteger(1, QStringLiteral("day"));
    // Delivers the update request QSettings posts to itself after a change; without this pass the
    // missing file would prove nothing about the hold.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // While saves are held, synchronize() reports success although nothing reaches the disk yet.
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_FALSE(QFile::exists(path));

    // The release itself writes the waiting value: the file is read right after it, with no event
    // pass between.
    ASSERT_TRUE(defaults.releaseAutomaticSaves());
    EXPECT_EQ(stored().toLongLong(), 1);
    defaults.setInteger(2, QStringLiteral("day"));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(stored().toLongLong(), 2); // saved by itself again
}

TEST(UserDefaults, TwoInstancesOverOneFileKeepEachOthersValues)
{
    const QString path = settingsPath("shared");
    UserDefaults first(path);
    UserDefaults second(path);
    first.setObject(QStringLiteral("one"), QStringLiteral("a"));
    ASSERT_TRUE(first.synchronize());
    // This object was created before the other one saved, so its own save must merge with the file
    // instead of replacing it with what it knew.
    second.setObject(QStringLiteral("two"), QStringLiteral("b"));
    ASSERT_TRUE(second.synchronize());
    // The second save by "first" is what lets it pick up "b"; "second" already met "a" during its
    // own save.
    ASSERT_TRUE(first.synchronize());
    EXPECT_EQ(first.stringForKey(QStringLiteral("b")), QStringLiteral("two"));
    EXPECT_EQ(second.stringForKey(QStringLiteral("a")), QStringLiteral("one"));
    const QVariantMap stored = PropertyList::readFile(path).toMap();
    EXPECT_EQ(stored.size(), 2);
}

TEST(UserDefaults, ChangeSignalOnlyOnRealChanges)
{
    UserDefaults defaults(settingsPath("signals"));
    QSignalSpy spy(&defaults, &UserDefaults::valueChanged);
    defaults.setBool(true, QStringLiteral("flag"));
    defaults.setBool(true, QStringLiteral("flag"));
    // An invalid QVariant acts as a removal and gives the second signal. The repeated true before
    // it and the removal of an absent key after it give none, hence the count of 2.
    defaults.setObject(QVariant(), QStringLiteral("flag"));
    defaults.removeObject(QStringLiteral("flag"));
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("flag"));
}

TEST(UserDefaults, UnreadableFileIsKeptAsideAndTheFirstSaveSucceeds)
{
    const QByteArray nulString = QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key>"
                                            "<string>x#y</string></dict></plist>")
                                     .replace('#', '\0');
    const QByteArray cases[] = {QByteArray("bplist00 garbage"), nulString,
                                PlistTest::binaryDict(QByteArray("\x51"
                                                                 "a",
                                                                 2),
                                                      QByteArray("\x62\0x\0\0", 5)),
                                PlistTest::headerOffsetKey()};
    int n = 0;
    for (const QByteArray& damaged : cases) {
        // The pointer from qPrintable() lives only to the end of this statement, which is enough
        // because the path is built within it. The counter gives each case its own file and its
        // own ".unreadable" copy.
        const QString path = settingsPath(qPrintable(QStringLiteral("broken%1").arg(n++)));
        TestHome::writeFile(path, damaged);
        UserDefaults defaults(path);
        EXPECT_FALSE(defaults.objectForKey(QStringLiteral("a")).isValid());
        QFile aside(path + QStringLiteral(".unreadable"));
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        // The copy must match byte for byte, so that nothing of the damaged settings is lost when
        // the next save writes a new file.
        EXPECT_EQ(aside.readAll(), damaged);

        defaults.setObject(QStringLiteral("kept"), QStringLiteral("a"));
        EXPECT_TRUE(defaults.synchronize());
        EXPECT_EQ(PropertyList::readFile(path).toMap().value(QStringLiteral("a")).toString(), QStringLiteral("kept"));
    }
}

TEST(UserDefaults, ConcurrentWritersLoseNothing)
{
    UserDefaults defaults(settingsPath("threads"));
    // The lambda holds "defaults" by reference, so both threads must be joined before that object
    // goes away.
    auto writer = [&](const QString& prefix) {
        for (int i = 0; i < 200; ++i) {
            defaults.setInteger(i, prefix + QString::number(i));
        }
    };
    std::thread a(writer, QStringLiteral("a/"));
    std::thread b(writer, QStringLiteral("b/"));
    a.join();
    b.join();
    ASSERT_TRUE(defaults.synchronize());
    const QVariantMap stored = PropertyList::readFile(defaults.filePath()).toMap();
    // Two writers with 200 keys each and separate prefixes never share a key, so anything below
    // 400 means a lost write.
    EXPECT_EQ(stored.size(), 400);
    EXPECT_EQ(stored.value(QStringLiteral("b/199")).toLongLong(), 199);
}

} // namespace
