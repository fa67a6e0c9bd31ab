#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string>

// A reference to an existing file-system item. Linux has no opaque file reference of the kind
// the callers were written for; the nearest thing is the item's device and inode (which name it
// across renames on one file system) together with its canonical path at the time it was made.
struct FileReference {
    QString canonicalPath;
    uint64_t device = 0;
    uint64_t inode = 0;

    friend bool operator==(const FileReference&, const FileReference&) = default;
};

// Paths and 32-bit Unicode texts. Stateless; any thread.
namespace StringFSRef {

// The reference to the item at `path` (given as UTF-8 to the system, symbolic links followed);
// nothing when no item is there or it cannot be reached.
std::optional<FileReference> fsref(const QString& path);

// The text as UTF-32 code units in the machine's byte order; `c_str()` ends with one zero unit.
std::u32string utf32String(const QString& text);

// The text of zero-terminated UTF-32 code units; invalid units become U+FFFD. A null pointer gives
// a null QString.
QString stringWithUtf32string(const char32_t* units);

} // namespace StringFSRef
