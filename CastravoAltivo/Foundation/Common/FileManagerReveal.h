#pragma once

#include <QDBusConnection>
#include <QList>
#include <QString>
#include <QUrl>

// Shows files selected in the desktop's file manager through the org.freedesktop.FileManager1
// D-Bus interface (ShowItems). When the bus is not there or the call fails, the folders holding
// the files are opened with the desktop's URL opener instead. GUI thread only: the answer of the
// call is awaited asynchronously on the GUI thread's event loop.
class FileManagerReveal {
public:
    static inline const QString kService = QStringLiteral("org.freedesktop.FileManager1");
    static inline const QString kPath = QStringLiteral("/org/freedesktop/FileManager1");
    static inline const QString kInterface = QStringLiteral("org.freedesktop.FileManager1");

    // Non-local URLs are skipped.
    static void showItems(const QList<QUrl>& files, const QDBusConnection& bus = QDBusConnection::sessionBus());
    // Opens each file's parent folder (once per folder).
    static void openParentFolders(const QList<QUrl>& files);
    // Opens the folder; false when the desktop could not open it.
    static bool openFolder(const QString& folder);
};
