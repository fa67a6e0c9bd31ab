/*
 * Checks how settings get their first values: registered defaults, output folders that are made or
 * replaced, a setting carried over from an older form, a clean-up guarded by a key, and a
 * conversion count taken from the processor layout. The tests share the process-wide UserDefaults
 * and log instead of owning objects. Where folders matter, initDefaultValues runs first and
 * initDefaultProductFolder second, and the outcome is read back from the settings, the disk and
 * the log. The first-start test relies on settings that nothing has filled yet.
 */
#include "BasicModule/Preferences/DefaultValueConfiger.h"
#include "BasicModule/Preferences/PreferencesConstants.h"
#include "Basterra/IM_Logger.h"
#include "Foundation/Common/CommonFunUI.h"
#include "Platform/UserDefaults.h"

#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

QByteArray logText()
{
    // Lines still buffered in the logger wouldn't be in the file yet.
    IM_Logger::share().flush();
    QFile file(IM_Logger::share().logFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(DefaultValueConfiger, AFirstStartMakesTheSixFoldersAndLogsTheFiveMisses)
{
    DefaultValueConfiger::initDefaultValues();
    DefaultValueConfiger::initDefaultProductFolder();
    const auto folders = DefaultValueConfiger::defaultFolders();
    ASSERT_EQ(folders.size(), 6);
    EXPECT_TRUE(folders[0].second.endsWith(QStringLiteral("/Ostrelle Castravo/Converted")));
    const QByteArray log = logText();
    for (int i = 0; i < folders.size(); ++i) {
        const auto& [key, path] = folders[i];
        EXPECT_TRUE(QFileInfo(path).isDir()) << qPrintable(path);
        EXPECT_EQ(CommonFunUI::dirForPreferencesKey(key), path) << qPrintable(key);
        const QByteArray line = "Cache miss for key:" + key.toUtf8() + ",use default";
        // The log must report a miss for indexes 0 to 4 and none for index 5, though that folder
        // is made and stored as well.
        EXPECT_EQ(log.contains(line), i < 5) << line.constData();
    }
    EXPECT_TRUE(UserDefaults::standard().objectForKey(KUDKeyFirstOpenDay).isValid());
    EXPECT_EQ(UserDefaults::standard().integerForKey(kUDKeyMaxDownlingTaskCount), 4);
    EXPECT_EQ(UserDefaults::standard().stringForKey(KUDKeyDesiredVideoResolution), QStringLiteral("720P"));
    // This key belongs to macOS and must not turn up among the defaults.
    EXPECT_FALSE(UserDefaults::standard().objectForKey(QStringLiteral("AppleShowScrollBars")).isValid());
}

TEST(DefaultValueConfiger, AVanishedFolderIsReplacedAndTheOldSettingMigratesOnce)
{
    DefaultValueConfiger::initDefaultValues();
    UserDefaults& settings = UserDefaults::standard();
    // Never created, so the stored path points at a folder that doesn't exist.
    const QString gone = TestHome::path() + QStringLiteral("/gone");
    CommonFunUI::setDir(gone, kUDKeyConvertedPath);
    settings.setObject(kSameAsSourceID, Selected_Path_Key);
    DefaultValueConfiger::initDefaultProductFolder();
    EXPECT_EQ(CommonFunUI::dirForPreferencesKey(kUDKeyConvertedPath), DefaultValueConfiger::defaultFolders()[0].second);
    EXPECT_TRUE(logText().contains("Cache path:" + gone.toUtf8() + " not found,use default"));
    EXPECT_TRUE(settings.boolForKey(KUDKeyConvertSameAsSource));
    // The old key is removed once it has been carried over. Otherwise the next start would switch
    // the option on again after the user had turned it off.
    EXPECT_FALSE(settings.objectForKey(Selected_Path_Key).isValid());
    settings.setBool(false, KUDKeyConvertSameAsSource); // the user turns it off
    DefaultValueConfiger::initDefaultProductFolder();
    EXPECT_FALSE(settings.boolForKey(KUDKeyConvertSameAsSource));

    // Any other text is the old output folder.
    const QString chosen = TestHome::path() + QStringLiteral("/chosen");
    // The folder has to exist, so that the replacement of missing folders doesn't come into play.
    QDir().mkpath(chosen);
    settings.setObject(chosen, Selected_Path_Key);
    DefaultValueConfiger::initDefaultProductFolder();
    EXPECT_EQ(CommonFunUI::dirForPreferencesKey(kUDKeyConvertedPath), chosen);
}

TEST(DefaultValueConfiger, TheCleanUpRunsOnlyWhenItsKeyIsAbsentOrOff)
{
    UserDefaults& settings = UserDefaults::standard();
    // An invalid QVariant stands for the absent key. Text counts as set, so among these rows just
    // the absent and the false marker lead to a clean-up.
    const struct {
        QVariant marker;
        bool cleaned;
    } rows[] = {{QVariant(), true},
                {QVariant(false), true},
                {QVariant(QStringLiteral("text")), false},
                {QVariant(true), false}};
    for (const auto& row : rows) {
        settings.setObject(row.marker, kUDKeyReplaceOldPreference);
        // An unrelated setting planted as a probe: whether it is still there afterwards tells if
        // the clean-up ran.
        settings.setObject(QStringLiteral("kept?"), QStringLiteral("OldSetting"));
        DefaultValueConfiger::initDefaultValues();
        EXPECT_EQ(!settings.objectForKey(QStringLiteral("OldSetting")).isValid(), row.cleaned)
            << qPrintable(row.marker.toString());
    }
    // A removed stored value reads the registered one again.
    settings.setInteger(7, kUDKeyMaxDownlingTaskCount);
    EXPECT_EQ(settings.integerForKey(kUDKeyMaxDownlingTaskCount), 7);
    settings.removeObject(kUDKeyMaxDownlingTaskCount);
    EXPECT_EQ(settings.integerForKey(kUDKeyMaxDownlingTaskCount), 4);
}

TEST(DefaultValueConfiger, PhysicalCoresGiveTheConversionCount)
{
    // Two packages of six cores, two threads each: 24 processors, 12 cores.
    const QString sysfs = TestHome::path() + QStringLiteral("/sys");
    for (int cpu = 0; cpu < 24; ++cpu) {
        const QString topology = QStringLiteral("%1/devices/system/cpu/cpu%2/topology").arg(sysfs).arg(cpu);
        QDir().mkpath(topology);
        // Processors 0 and 12 both get core_id 0 but packages 0 and 1. Counting core ids alone
        // would give 6, so the package has to be part of the key.
        TestHome::writeFile(topology + QStringLiteral("/physical_package_id"), QByteArray::number(cpu / 12) + "\n");
        TestHome::writeFile(topology + QStringLiteral("/core_id"), QByteArray::number((cpu % 12) / 2) + "\n");
    }
    EXPECT_EQ(DefaultValueConfiger::physicalCoreCount(sysfs), 12);
    EXPECT_EQ(DefaultValueConfiger::defaultConvertTaskNumber(12), 8);
    // With no topology to read, the count falls back to 1, not 0.
    EXPECT_EQ(DefaultValueConfiger::physicalCoreCount(TestHome::path() + QStringLiteral("/nothing")), 1);
    // A count of 0 still gives one task and 4 is kept, while the 12 above is cut to 8.
    EXPECT_EQ(DefaultValueConfiger::defaultConvertTaskNumber(0), 1);
    EXPECT_EQ(DefaultValueConfiger::defaultConvertTaskNumber(4), 4);
}
