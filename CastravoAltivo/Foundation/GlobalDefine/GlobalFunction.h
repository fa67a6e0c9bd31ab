#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdint>

// Plain helper functions: system version tests, optical-disc paths, file sizes and their texts,
// resource images, installed applications. Any thread.

// "At least 10.15" and "at least 10.7": every release of this system is past both.
bool isOSOfCatalina();
bool isOSOfLion();

// True when the path (symbolic links resolved) lies on a mounted optical disc.
bool IsDVDDiscPath(const QString& path);
// The same against given mount points: the path, then each parent up to 20 levels, while not
// shorter than the mount point, is compared with each mount point.
bool IsDVDDiscPath(const QString& path, const QStringList& discMountPoints);

// The file's size in bytes; 0 when it cannot be read.
int64_t getFileSize(const QString& path);
// "%.1f GB/MB/KB" with 1000-based units (strictly above 1 GB, above 1 MB, else KB); the localised
// "0 MB" for 0 or less.
QString convertSizeToMacOSString(int64_t size);
// The same with 1024-based units.
QString convertSizeToStandardString(int64_t size);

// The first image of the resource file of that name (with its extension); null when missing.
QImage createImageWithName(const QString& name);
// A resource image by name, ".png" assumed when the name has no extension; null when missing.
QImage imageNamed(const QString& name);
// Always false.
bool isFolderAvailableAsOutputFolder();
// True when a desktop application with that identifier is installed: a desktop entry
// "<identifier>.desktop", or one named after the identifier's last part, in the XDG
// applications folders (compared ignoring case). False for an empty identifier.
bool hasInstalledAppWithBundleID(const QString& bundleID);

// True when `extension` (compared ignoring case and surrounding spaces) is one whole entry of a
// ";"-separated list such as DefaultImportVideoExt; false for an empty extension.
bool extensionListContains(const QString& list, const QString& extension);
