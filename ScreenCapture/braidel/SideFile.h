#pragma once

// The side file of one run, beside the media file it belongs to.

#include <sys/types.h>

#include <cstdio>
#include <string>

// Created new at its name with O_CREAT|O_EXCL|O_NOFOLLOW and mode 0600, so an existing file or a
// link planted there is never opened, let alone overwritten; where the name is taken, a fresh name
// beside it ("<name>.XXXXXX") is made instead. It remembers the file it made, so it only ever
// removes that one. One thread at a time.
class SideFile {
public:
    // A stream for writing the new file, or null (errno set) when none could be made.
    std::FILE* Create(const std::string& preferredPath);
    // The file made: the preferred name or the fresh one ("" before Create succeeds).
    const std::string& Path() const { return m_path; }
    // Removes the file while its name still leads to the file made here; false otherwise.
    bool Remove();

private:
    std::string m_path;
    dev_t m_device = 0;
    ino_t m_inode = 0;
};
