/*
 * Works out the folders the application uses. A base folder comes from an environment variable or
 * a fallback under the home folder, and looking it up only computes a path. The application's own
 * folder below it is created when it is asked for, so those calls touch the disk and can fail.
 */
#include "Platform/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

Q_LOGGING_CATEGORY(lcAppPaths, "castravo.paths")

namespace {

QString baseFolder(const char* variable, const char* fallbackUnderHome)
{
    const QString value = qEnvironmentVariable(variable);
    // cleanPath drops a trailing slash: /tmp/x/ becomes /tmp/x before further names are joined on.
    if (!value.isEmpty() && QDir::isAbsolutePath(value)) {
        return QDir::cleanPath(value);
    }
    return QDir::cleanPath(QDir::homePath() + QLatin1Char('/') + QLatin1String(fallbackUnderHome));
}

QString applicationFolder(const QString& base)
{
    QString organisation = QCoreApplication::organizationName();
    QString application = QCoreApplication::applicationName();
    if (application.isEmpty()) {
        application = QStringLiteral("CastravoAltivo");
    }
    const QString path = organisation.isEmpty()
                             ? base + QLatin1Char('/') + application
                             : base + QLatin1Char('/') + organisation + QLatin1Char('/') + application;
    return AppPaths::makePrivateFolder(path) ? path : QString();
}

} // namespace

QString AppPaths::configHome()
{
    return baseFolder("XDG_CONFIG_HOME", ".config");
}

QString AppPaths::dataHome()
{
    return baseFolder("XDG_DATA_HOME", ".local/share");
}

QString AppPaths::stateHome()
{
    return baseFolder("XDG_STATE_HOME", ".local/state");
}

QString AppPaths::cacheHome()
{
    return baseFolder("XDG_CACHE_HOME", ".cache");
}

QString AppPaths::configDir()
{
    return applicationFolder(configHome());
}

QString AppPaths::dataDir()
{
    return applicationFolder(dataHome());
}

QString AppPaths::stateDir()
{
    return applicationFolder(stateHome());
}

QString AppPaths::cacheDir()
{
    return applicationFolder(cacheHome());
}

QString AppPaths::resourcesDir()
{
    const QString override = qEnvironmentVariable("CASTRAVO_RESOURCES");
    // Unlike the XDG variables, a relative value is accepted here.
    if (!override.isEmpty()) {
        return QDir::cleanPath(override);
    }
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/CastravoAltivo"));
}

QString AppPaths::privateRuntimeDir()
{
    const QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    struct stat info = {};
    // stat follows a symbolic link, so the owner and mode tested are those of the folder it leads
    // to. 077 covers every group and other bit: 0700 passes, 0750 does not.
    if (!folder.isEmpty() && QDir::isAbsolutePath(folder) &&
        ::stat(QFile::encodeName(folder).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
        info.st_uid == ::geteuid() && (info.st_mode & 077) == 0) {
        return folder;
    }
    return cacheDir();
}

bool AppPaths::makePrivateFolder(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    // A folder that already exists is accepted with whatever mode it has; 0700 applies only to
    // levels created here.
    if (QFileInfo(clean).isDir()) {
        return true;
    }
    // Create each missing level with 0700 ourselves: QDir::mkpath would use the umask's mode.
    const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // An absolute /a/b grows as /a, then /a/b; a relative a/b grows as ./a, then ./a/b.
    QString current = clean.startsWith(QLatin1Char('/')) ? QString() : QStringLiteral(".");
    for (const QString& part : parts) {
        current += QLatin1Char('/') + part;
        if (QFileInfo(current).isDir()) {
            continue;
        }
        // Another process may create the level between the test above and mkdir, so a failed mkdir
        // still counts as success when the folder is there.
        if (::mkdir(QFile::encodeName(current).constData(), 0700) != 0 && !QFileInfo(current).isDir()) {
            qCWarning(lcAppPaths) << "cannot create folder" << current << ":" << qt_error_string(errno);
            return false;
        }
    }
    return true;
}
