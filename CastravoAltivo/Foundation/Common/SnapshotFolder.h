#pragma once

#include <QString>

// Where the previews write their snapshots and under which name. GUI thread (reads settings).
namespace SnapshotFolder {

// "<pictures>/Ostrelle Castravo" with symbolic links resolved as far as the path exists.
QString defaultFolder();
// The "SnapFolderPath" setting when it names an existing, writable folder; else defaultFolder().
QString resolvedFolder();
// `text` with a trailing "/"; an empty text gives "/".
QString AddSlashReturn(const QString& text);
// The first "<folder>/<base>_NNNNN<suffix>" that does not exist, NNNNN from 00000 to 99999; base
// "snapshot" when empty. Empty when all are taken (nothing may then be written: an existing
// picture is never overwritten).
QString GetSnapshotName(const QString& folder, const QString& videoName, const QString& suffix);
// True when `folder` is a folder, else whether creating it (with its parents) worked. Created
// folders keep the process's umask: they are never opened to everyone.
bool makeSureFolder(const QString& folder);

} // namespace SnapshotFolder
