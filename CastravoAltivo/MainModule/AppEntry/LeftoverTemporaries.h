#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The temporary files (".<name>.<hex>.part") that a copy killed in the middle of a save or of a
// conversion's last step left in the folders this application writes to: its output folders and
// the folders of its stored lists. Nothing else ever removes them, so each start does, by the rule
// of PlacedFile::removeStaleTemporaries (our own name form, older than this start, held open by
// no running process).
namespace LeftoverTemporaries {

// The output folders of the settings (each stored folder and its default), then the folders of the
// stored lists, the format file and the thumbnails (`extraFolders` added), each once. GUI thread:
// it reads the settings.
QStringList knownFolders(const QStringList& extraFolders = {});

// Removes the leftovers of `folders` last written before `startedAt`, on a pool thread, and logs
// what it removed; a missing folder is skipped.
void removeInBackground(const QStringList& folders, const QDateTime& startedAt);

} // namespace LeftoverTemporaries
