#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>

// The settings with registered defaults, the one-time clean-up of older settings and the default
// output folders that must exist before the main window opens. GUI thread, at launch.
class DefaultValueConfiger {
public:
    DefaultValueConfiger() = delete;

    // Runs the clean-up, registers every default and stores "FirstOpenDay" on the first start.
    // Neither this nor initDefaultProductFolder saves the settings file: the caller does, once.
    static void initDefaultValues();
    // Adds the download rows to `defaults`.
    static void adaptToDownloadDefaultValue(QVariantMap& defaults);
    // Migrates the old output-folder setting, then checks the six folders in order.
    static void initDefaultProductFolder();

    // The registered defaults (without the download rows when `withDownload` is false).
    static QVariantMap defaultValues(bool withDownload = true);
    // The six folder keys with their default paths, in the order they are checked.
    static QList<QPair<QString, QString>> defaultFolders();
    // Distinct (package, core) pairs under `<sysfs>/devices/system/cpu/cpu*/topology`; 1 when
    // none can be read.
    static int physicalCoreCount(const QString& sysfs = QStringLiteral("/sys"));
    // Conversions at once by default: the physical cores, 1 to 8.
    static int defaultConvertTaskNumber(int physicalCores);
};

// Makes sure the default folder exists and that `key` names an existing, writable folder,
// storing `defaultPath` when it does not (with a log line saying why). The caller synchronizes.
void checkOutputDir(const QString& key, const QString& defaultPath);
