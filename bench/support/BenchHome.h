#pragma once

// Points HOME and the XDG folders the application writes to into a folder of the bench's own, so a
// bench never reads or changes the user's settings and lists; windows go offscreen unless the
// caller chose a platform.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace BenchHome {

inline void useHomeIn(const QString& folder)
{
    qputenv("HOME", QFile::encodeName(folder));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder + QStringLiteral("/.config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder + QStringLiteral("/.local/share")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(folder + QStringLiteral("/.cache")));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
}

} // namespace BenchHome
