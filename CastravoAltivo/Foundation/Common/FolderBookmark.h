#pragma once

#include <QByteArray>
#include <QString>

// Folder settings of a sandboxed run are kept as bookmark data rather than path texts, so that a
// plain-path reader never takes them for a folder. The data is a small binary property list
// naming the folder; it resolves only while that folder exists and may be entered and read.
class FolderBookmark {
public:
    // Empty data, with `error` set, when the path names no existing folder.
    static QByteArray bookmarkDataWithPath(const QString& path, QString* error = nullptr);
    // The folder's path, or an empty text when the data is not a bookmark or the folder is gone or
    // not accessible.
    static QString resolveBookmarkData(const QByteArray& data);
};
