/*
 * Prepares the settings and the output folders at launch. Initialising the values clears old
 * settings once, then registers defaults computed from the machine and the language. Initialising
 * the folders moves the old output-folder setting to its new key and then makes sure that the
 * listed folder keys name usable directories. The clean-up removes stored settings, so it has to
 * run before anything that stores a value meant to last, the folder paths included.
 */
#include "BasicModule/Preferences/DefaultValueConfiger.h"

#include "BasicModule/Preferences/PreferencesConstants.h"
#include "Basterra/IM_Logger.h"
#include "Foundation/Common/CommonConstants.h"
#include "Foundation/Common/CommonFunUI.h"
#include "Platform/UserDefaults.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <exception>

namespace {

QString folderUnder(QStandardPaths::StandardLocation location, const char* fallback)
{
    const QString path = QStandardPaths::writableLocation(location);
    // An empty answer means that the platform knows no such location; the fallback is then a
    // folder in the home directory, such as ~/Videos.
    return path.isEmpty() ? QDir::homePath() + QLatin1Char('/') + QLatin1String(fallback) : path;
}

QString readFirstLine(const QString& path, bool* ok)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *ok = false;
        return {};
    }
    *ok = true;
    // readLine keeps the line end, and trimmed removes it, so that ids compare equal as plain
    // text.
    return QString::fromLatin1(file.readLine()).trimmed();
}

} // namespace

int DefaultValueConfiger::physicalCoreCount(const QString& sysfs)
{
    const QDir cpus(sysfs + QStringLiteral("/devices/system/cpu"));
    QSet<QString> cores;
    // The digit in the pattern keeps out neighbours such as cpufreq and cpuidle, which are not
    // processors.
    for (const QString& cpu : cpus.entryList({QStringLiteral("cpu[0-9]*")}, QDir::Dirs)) {
        bool packageRead = false;
        bool coreRead = false;
        const QString topology = cpus.filePath(cpu) + QStringLiteral("/topology/");
        const QString package = readFirstLine(topology + QStringLiteral("physical_package_id"), &packageRead);
        const QString core = readFirstLine(topology + QStringLiteral("core_id"), &coreRead);
        if (packageRead && coreRead) {
            // Hardware threads of one core share this pair and count once: 8 logical CPUs with two
            // threads per core give 4 entries. The package is part of the key because core ids can
            // repeat from one package to the next.
            cores.insert(package + QLatin1Char(':') + core);
        }
    }
    // Some systems expose no topology files; answering 1 keeps the task number usable.
    return cores.isEmpty() ? 1 : int(cores.size());
}

int DefaultValueConfiger::defaultConvertTaskNumber(int physicalCores)
{
    // The queue takes 1 to 8 at once and maps anything above to 2, so a many-core machine
    // would otherwise run only two.
    return std::clamp(physicalCores, 1, 8);
}

QVariantMap DefaultValueConfiger::defaultValues(bool withDownload)
{
    QVariantMap defaults{
        {KUDKeyGeneralAlertSound, true},
        {KUDKeyGeneralCheckForUpdata, 3},
        {KUDKeyGeneralSilentPlayMode, false},
        {KUDKeyConvertSameAsSource, false},
        {KUDKeyConvertAddFilesToiTunes, false},
        {KUDKeyConvertOpenChapterOfDvd, true},
        {KUDKeyConvertKeepMediaMetadata, false},
        {KUDKeyConvertRemoveSrcFileItem, false},
        {KUDKeyConvertExportContent, 1},
        {KUDKeyConvertTaskNumber, defaultConvertTaskNumber(physicalCoreCount())},
        {KUDKeyMegerConvertOneMode, 0},
        {KUDKeySpeedUpConvert, 0},
        {KUDKeyShowLoadDVDPreferencesWindow, true},
        {KUDKeyTrimMergeCheckBtnState, 1},
        {KUDKeySubtitleDefaultEncoding, -1},
        {KUDKeyShowCommercialDVDWaringWindow, true},
        {KUDKeyDefaultOpenVideoPathKey, QStringLiteral("~/Movies")},
        {KUDKeyDefaultOpenDVDPathKey, QStringLiteral("~/Movies")},
    };
    // The download rows are added by the same function that initDefaultValues calls, so both ways
    // lead to the same set.
    if (withDownload) {
        adaptToDownloadDefaultValue(defaults);
    }
    return defaults;
}

void DefaultValueConfiger::adaptToDownloadDefaultValue(QVariantMap& defaults)
{
    defaults.insert(kUDKeyAlertWhenDeleteDownloading, true);
    defaults.insert(kUDKeyAlertWhenDeleteAllDownloading, true);
    defaults.insert(KUDKeyDesiredVideoResolution, QCoreApplication::translate("DefaultValueConfiger", "720P"));
    defaults.insert(kDefaultSubtitleLanguageCode, CommonFunUI::localLanguage());
    defaults.insert(kUDKeyYouTubeAutoDownloadMode, false);
    defaults.insert(kUDKeyAutoDownloadYouTubeCaptions, true);
    defaults.insert(kUDKeyAutoDownloadMergeSubtitle, true);
    defaults.insert(kUDKeyIsAutoResumeTask, true);
    defaults.insert(kUDKeyAutoDownloadSpeedup, false);
    // Takes the last entry of defaultFolders, which is the download folder. An entry appended
    // after it would silently change this default.
    defaults.insert(kUDKeyDownloadPath, defaultFolders().last().second);
    defaults.insert(kUDKeyMaxDownlingTaskCount, 4);
}

void DefaultValueConfiger::initDefaultValues()
{
    UserDefaults& settings = UserDefaults::standard();
    // One-time clean-up of what older versions stored: absent, or stored as false.
    const QVariant cleaned = settings.objectForKey(kUDKeyReplaceOldPreference);
    // A value of another type, such as a string, is not read as false and so does not trigger the
    // removal.
    const bool isNumber = cleaned.typeId() == QMetaType::Bool || cleaned.typeId() == QMetaType::Int ||
                          cleaned.typeId() == QMetaType::LongLong || cleaned.typeId() == QMetaType::Double;
    if (!cleaned.isValid() || (isNumber && !cleaned.toBool())) {
        IM_Logger::share().logInfo("Removing the settings of older versions: %s", qUtf8Printable(settings.filePath()));
        settings.removeAllStoredObjects();
        // Set after the removal, which would otherwise take the flag away too and make the
        // clean-up run again at the next launch.
        settings.setBool(true, kUDKeyReplaceOldPreference);
    }
    QVariantMap defaults = defaultValues(false);
    // Checked after the clean-up, so a first day stored by an older version is replaced by today
    // when the clean-up runs. Later starts find a valid value and leave it alone.
    if (!settings.objectForKey(KUDKeyFirstOpenDay).isValid()) {
        settings.setObject(QDateTime::currentDateTimeUtc(), KUDKeyFirstOpenDay);
    }
    adaptToDownloadDefaultValue(defaults);
    settings.registerDefaults(defaults);
}

QList<QPair<QString, QString>> DefaultValueConfiger::defaultFolders()
{
    const QString movies = folderUnder(QStandardPaths::MoviesLocation, "Videos");
    const QString pictures = folderUnder(QStandardPaths::PicturesLocation, "Pictures");
    // The product name is one path part with a space in it, shared by the video folders and the
    // snapshot folder.
    const QString product = kBrandName + QLatin1Char(' ') + kProductFamilyName;
    return {
        {kUDKeyConvertedPath, QStringLiteral("%1/%2/Converted").arg(movies, product)},
        {kUDKeyEditedPath, QStringLiteral("%1/%2/Edited").arg(movies, product)},
        {kVideoCompressOutputPathKey, QStringLiteral("%1/%2/Compressed").arg(movies, product)},
        {SNAPFOLDERPATH, QStringLiteral("%1/%2").arg(pictures, product)},
        {kUDKeyBurnVideoExporterCustomizePath, QStringLiteral("%1/%2/Burned").arg(movies, product)},
        {kUDKeyDownloadPath, QStringLiteral("%1/%2/Downloaded").arg(movies, product)},
    };
}

void DefaultValueConfiger::initDefaultProductFolder()
{
    UserDefaults& settings = UserDefaults::standard();
    const QString old = settings.stringForKey(Selected_Path_Key);
    if (!old.isEmpty()) {
        // The old setting kept either a path or a marker meaning the source's own folder; the
        // marker becomes a switch of its own and is never stored as a path.
        if (old == kSameAsSourceID) {
            settings.setBool(true, KUDKeyConvertSameAsSource);
        } else {
            CommonFunUI::setDir(old, kUDKeyConvertedPath, false);
        }
        // Dropping the old key makes this a one-time move; kept, it would override the user's
        // newer choice at each launch.
        settings.removeObject(Selected_Path_Key);
    }
    // A folder that fails does not keep the others from being checked.
    for (const auto& [key, path] : defaultFolders()) {
        try {
            checkOutputDir(key, path);
        } catch (const std::exception& error) {
            IM_Logger::share().logError("初始化创建产品目录失败:%s", error.what());
        }
    }
}

void checkOutputDir(const QString& key, const QString& defaultPath)
{
    // The default is made even when another folder is stored, so that it is there whenever a reset
    // falls back to it.
    CommonFunUI::createDir(defaultPath);
    const QString stored = CommonFunUI::dirForPreferencesKey(key);
    if (!stored.isEmpty()) {
        const QFileInfo folder(stored);
        // A usable folder chosen by the user is kept; the branches below are reached when it is
        // gone or cannot be written.
        if (folder.isDir() && folder.isWritable()) {
            return;
        }
        // The log lines below still describe the stored folder, because `folder` was built from
        // the old path before this replaces it.
        CommonFunUI::setDir(defaultPath, key, false);
        if (folder.isDir()) {
            IM_Logger::share().logInfo("Cache path:%s not writeable,use default", qUtf8Printable(stored));
        } else {
            IM_Logger::share().logInfo("Cache path:%s not found,use default", qUtf8Printable(stored));
        }
        return;
    }
    CommonFunUI::setDir(defaultPath, key, false);
    IM_Logger::share().logInfo("Cache miss for key:%s,use default", qUtf8Printable(key));
}
