/*
 * Collects the folders the application writes to and sweeps them for stale temporary files off the
 * calling thread. knownFolders gathers settings, defaults and data folders into one list of
 * normalised paths; removeInBackground takes a folder list and the start time that limits what may
 * go. The two share no state.
 */
#include "MainModule/AppEntry/LeftoverTemporaries.h"

#include "BasicModule/Preferences/AccountManager/AccountManager.h"
#include "BasicModule/Preferences/DefaultValueConfiger.h"
#include "Basterra/IM_Logger.h"
#include "Basterra/LoggedValue.h"
#include "DataModule/Download/Model/DataBaseManager.h"
#include "Foundation/Common/CommonConstants.h"
#include "Foundation/Common/CommonFunUI.h"
#include "MainModule/Download/Downloaded/MediaListFiles.h"
#include "Platform/PlacedFile.h"

#include <QDir>
#include <QFileInfo>
#include <QThreadPool>

namespace LeftoverTemporaries {

QStringList knownFolders(const QStringList& extraFolders)
{
    QStringList folders;
    const auto add = [&folders](const QString& folder) {
        // Paths are compared as text after cleaning: "/a/b/../c" and "/a/c" both become "/a/c" and
        // count once, while a symbolic link and its target stay two entries.
        const QString clean = folder.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
        if (!clean.isEmpty() && !folders.contains(clean)) {
            folders << clean;
        }
    };
    for (const auto& [key, defaultPath] : DefaultValueConfiger::defaultFolders()) {
        add(CommonFunUI::dirForPreferencesKey(key));
        add(defaultPath);
    }
    add(DataBaseManager::workFolder());
    add(DataBaseManager::thumbnailFolder());
    add(MediaListFiles::thumbnailFolder());
    // The JSON path names a file, so its parent folder is added.
    add(QFileInfo(AccountManager::defaultJsonPath(CommonFunUI::bundleForKey(kInfoPlistBundleIdentifier).toString()))
            .absolutePath());
    for (const QString& folder : extraFolders) {
        add(folder);
    }
    return folders;
}

void removeInBackground(const QStringList& folders, const QDateTime& startedAt)
{
    // Both arguments are captured by value, since the job may run after the caller's own objects
    // are gone.
    QThreadPool::globalInstance()->start([folders, startedAt] {
        int total = 0;
        for (const QString& folder : folders) {
            for (const QString& path : PlacedFile::removeStaleTemporaries(folder, startedAt)) {
                IM_Logger::share().logInfo("removed %s, left by an earlier run",
                                           qUtf8Printable(LoggedValue::capped(path)));
                ++total;
            }
        }
        IM_Logger::share().logInfo("leftover temporary files removed: %d in %lld folders", total,
                                   qlonglong(folders.size()));
    });
}

} // namespace LeftoverTemporaries
