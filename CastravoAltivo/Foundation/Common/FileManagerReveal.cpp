/*
 * Asks the session's file manager over D-Bus to select files, without blocking the caller.
 * showItems drops what is not local, sends one call for the whole list and leaves the outcome to a
 * handler that the event loop runs later. A missing bus and an error reply both end in
 * openParentFolders, which reduces the list to distinct folders and hands each one to openFolder.
 */
#include "Foundation/Common/FileManagerReveal.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSet>
#include <QStringList>

Q_LOGGING_CATEGORY(lcReveal, "castravo.reveal")

void FileManagerReveal::showItems(const QList<QUrl>& files, const QDBusConnection& bus)
{
    QList<QUrl> local;
    QStringList uris;
    for (const QUrl& url : files) {
        if (url.isLocalFile()) {
            local.append(url);
            uris.append(url.toString(QUrl::FullyEncoded));
        }
    }
    if (local.isEmpty()) {
        return;
    }
    if (!bus.isConnected()) {
        qCInfo(lcReveal) << "no session bus; opening the folders instead";
        openParentFolders(local);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("ShowItems"));
    // ShowItems takes an array of URIs and then a startup ID, so the order and types of these two
    // arguments must stay.
    call << uris << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    // The list is captured by value because showItems has returned by the time the reply arrives;
    // the watcher then deletes itself.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [local](QDBusPendingCallWatcher* self) {
        const QDBusPendingReply<> reply = *self;
        if (reply.isError()) {
            qCInfo(lcReveal) << "file manager did not show the items:" << reply.error().message()
                             << "; opening the folders instead";
            openParentFolders(local);
        }
        self->deleteLater();
    });
}

void FileManagerReveal::openParentFolders(const QList<QUrl>& files)
{
    QSet<QString> opened;
    for (const QUrl& url : files) {
        if (!url.isLocalFile()) {
            continue;
        }
        // Two files in /a/b both give "/a/b", so that folder is opened once.
        const QString folder = QFileInfo(url.toLocalFile()).absolutePath();
        if (!opened.contains(folder)) {
            opened.insert(folder);
            openFolder(folder);
        }
    }
}

bool FileManagerReveal::openFolder(const QString& folder)
{
    if (folder.isEmpty()) {
        return false;
    }
    const bool opened = QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    if (!opened) {
        qCWarning(lcReveal) << "the desktop could not open the folder" << folder;
    }
    return opened;
}
