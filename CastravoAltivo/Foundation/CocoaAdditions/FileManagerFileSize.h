#pragma once

#include <QString>

#include <cstdint>

// Folder sizes. Stateless; any thread; reads the disk, so keep it off the GUI thread for big trees.
namespace FileManagerFileSize {

// The sum of the byte lengths of every regular file below the folder at `path`, hidden files and
// subfolders included. `path` itself may be a link to a folder; links below it are neither
// followed nor counted, so the walk cannot loop. Entries that cannot be read (a subfolder without
// permission, a file removed meanwhile) are left out. 0 when `path` is not a folder or cannot be
// opened.
uint64_t sizeOfItemAtPath(const QString& path);

} // namespace FileManagerFileSize
