/*
 * Turns a folder path into a small tagged property list and back. The tag lets the reader reject
 * other data, and the folder is checked both when the bookmark is written and when it is resolved.
 */
#include "Foundation/Common/FolderBookmark.h"

#include "Platform/PropertyList.h"

#include <QFileInfo>
#include <QVariantMap>

namespace {

const QString kKindKey = QStringLiteral("kind");
const QString kKindValue = QStringLiteral("folder-bookmark");
const QString kPathKey = QStringLiteral("path");

} // namespace

QByteArray FolderBookmark::bookmarkDataWithPath(const QString& path, QString* error)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isDir()) {
        if (error) {
            *error = QStringLiteral("The folder \"%1\" does not exist.").arg(path);
        }
        return {};
    }
    // The canonical path has its symbolic links resolved, so redirecting a link later does not
    // change which folder the bookmark names.
    const QVariantMap bookmark{{kKindKey, kKindValue}, {kPathKey, info.canonicalFilePath()}};
    const QByteArray data = PropertyList::toData(bookmark, PropertyList::Format::Binary);
    if (data.isEmpty() && error) {
        *error = QStringLiteral("The bookmark of \"%1\" could not be written.").arg(path);
    }
    return data;
}

QString FolderBookmark::resolveBookmarkData(const QByteArray& data)
{
    if (data.isEmpty()) {
        return {};
    }
    const QVariantMap bookmark = PropertyList::fromData(data).toMap();
    // Data that is no dictionary gives an empty map, whose missing kind fails this comparison too.
    if (bookmark.value(kKindKey).toString() != kKindValue) {
        return {};
    }
    const QString path = bookmark.value(kPathKey).toString();
    const QFileInfo info(path);
    // On a folder, the execute permission is the right to enter it.
    if (path.isEmpty() || !info.isDir() || !info.isReadable() || !info.isExecutable()) {
        return {};
    }
    return path;
}
