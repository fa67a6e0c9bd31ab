#pragma once

#include "support/PrivateSessionBus.h"

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QStringList>

// The file manager's reveal call (org.freedesktop.FileManager1 ShowItems), answered on a test's
// private bus: what was asked to be shown is kept in `shown`.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QList<QStringList> shown;

    // Serves the file manager's name and object on `bus`; false when the bus refuses either.
    bool serveOn(PrivateSessionBus& bus)
    {
        QDBusConnection service = bus.connect(QStringLiteral("fake-file-manager"));
        return service.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), this,
                                      QDBusConnection::ExportScriptableSlots) &&
               service.registerService(QStringLiteral("org.freedesktop.FileManager1"));
    }

public slots:
    Q_SCRIPTABLE void ShowItems(const QStringList& uris, const QString& startupId)
    {
        Q_UNUSED(startupId)
        shown.append(uris);
    }
};
