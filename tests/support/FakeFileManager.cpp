/*
 * Serves the object on a named bus connection and keeps the URIs of each call in `shown`.
 */
#include "support/FakeFileManager.h"

#include "support/PrivateSessionBus.h"

bool FakeFileManager::serveOn(PrivateSessionBus& bus)
{
    QDBusConnection service = bus.connect(QStringLiteral("fake-file-manager"));
    // The object goes up before the name, so whoever sees the name can already call it.
    return service.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), this,
                                  QDBusConnection::ExportScriptableSlots) &&
           service.registerService(QStringLiteral("org.freedesktop.FileManager1"));
}

void FakeFileManager::ShowItems(const QStringList& uris, const QString& startupId)
{
    Q_UNUSED(startupId)
    shown.append(uris);
}
