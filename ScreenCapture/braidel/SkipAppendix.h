#pragma once

// Appending a finished 'CPTF' side file to the end of a media file, inside a 'skip' box.

#include <string>

struct AVIOContext;

enum class AppendResult {
    Appended,   // the box is written and the side file deleted
    NoSideFile, // the side file is missing or not readable and writable: nothing appended or deleted
    Failed,     // reading the side file or writing the output failed; the side file is kept
};

class SideFile;

// Flushes `output`, then writes the box: the big-endian size (the side file's size + 8) and
// 'skip', or, for a block too big for 32 bits, size 1, 'skip' and a 64-bit big-endian size of
// block + 16; then the side file's bytes in pieces of at most 1 MiB. The side file is read without
// following a link and deleted only when everything was written, and only while its name still
// leads to the file this run made.
AppendResult AppendSideFile(AVIOContext* output, SideFile& side);
