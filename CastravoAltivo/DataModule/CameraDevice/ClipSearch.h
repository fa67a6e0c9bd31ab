#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QObject;

// The clip search shared by disks and folders.
namespace ClipSearch {

// True when the file's extension, in lower case, is one entry of DefaultImportVideoExt.
bool isVideoPath(const QString& path);

// Every clip under `roots`, root by root in the given order. A root named twice (or lying inside
// an earlier one) adds no clip twice; hidden files count; links are neither followed nor listed,
// so a link cannot lead the search off the volume or round in a circle.
QStringList collect(const QStringList& roots);

// `base`/`relative` for each relative path that is an existing folder, in the given order.
QStringList existingRoots(const QString& base, const QStringList& relatives);

// Runs `fn` on the GUI thread without waiting. When the receiver is a QObject, `fn` is dropped
// if the receiver is gone by then.
void deliverOnMainThread(QObject* receiver, std::function<void()> fn);

} // namespace ClipSearch
