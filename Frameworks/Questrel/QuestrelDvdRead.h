#pragma once

// libdvdread handles and checks, private to the framework.

extern "C" {
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <dvdread/ifo_types.h>
}

#include "ComSupport/CHandle.h"

#include <cstdint>

namespace QuestrelDvd {

using Dvd = CHandle<dvd_reader_t, DVDClose>;
using Ifo = CHandle<ifo_handle_t, ifoClose>;
using DvdFile = CHandle<dvd_file_t, DVDCloseFile>;

// libdvdread frees some tables twice when an IFO file ends inside one of them, so the tables an
// IFO names are checked to lie inside the file before ifoOpen sees it. `set` 0 is the disc's
// VIDEO_TS.IFO, 1 to 99 a title set.
bool ifoTablesFit(dvd_reader_t* dvd, int set);

// ifoOpen after that check; null when either fails.
Ifo openIfo(dvd_reader_t* dvd, int set);

// True when one of the first packs of a title set's video, from `firstSector` on, still carries a
// PES packet whose scrambling bits are set after libdvdread read it (so it could not descramble
// it). Reads at most 32 sectors; never waits for a key.
bool titleIsScrambled(dvd_reader_t* dvd, int titleSet, uint32_t firstSector);

} // namespace QuestrelDvd
