#include "MainModule/AppEntry/AppIdentity.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace AppIdentity {

QString version()
{
    return QStringLiteral(CASTRAVO_VERSION);
}

void apply()
{
    QCoreApplication::setOrganizationName(kOrganizationName);
    QCoreApplication::setApplicationName(kApplicationName);
    QCoreApplication::setApplicationVersion(version());
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setApplicationDisplayName(kDisplayName);
        // Matches the installed desktop entry, so launchers tie the windows to it.
        QGuiApplication::setDesktopFileName(kDesktopId);
    }
}

} // namespace AppIdentity
