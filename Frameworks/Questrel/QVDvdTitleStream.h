#pragma once

#include "Questrel/FFmpegHandles.h"

#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// One title of a DVD (folder, VIDEO_TS folder, image or device) read as one MPEG-PS byte stream:
// the cells of its program chain in playing order (the first angle of an angle block), through
// libdvdread, behind an AVIOContext that can seek.
// Open, then hand avio() to a demuxer that outlives nothing of this object. One thread at a time.
class QVDvdTitleStream {
public:
    QVDvdTitleStream();
    ~QVDvdTitleStream();
    QVDvdTitleStream(const QVDvdTitleStream&) = delete;
    QVDvdTitleStream& operator=(const QVDvdTitleStream&) = delete;

    // False with a sentence in `error` when `path` is no readable disc, has no title `title`
    // (from 1), or the title's video is scrambled and libdvdread cannot descramble it.
    bool open(const QString& path, int32_t title, QString* error);

    // The byte stream of the opened title; owned here.
    AVIOContext* avio() const { return m_avio; }
    // An "mpeg" demuxer over avio(), interrupted through `interrupt` when given. Null with a
    // sentence in `error`. The context must be closed before this object goes.
    QuestrelFF::FormatContext openDemuxer(QuestrelFF::InterruptState* interrupt, QString* error);

    // The sub-picture colours of the title's program chain as 0xRRGGBB; all 0 when the disc
    // gives none.
    const std::array<uint32_t, 16>& palette() const { return m_palette; }
    bool hasPalette() const { return m_hasPalette; }

private:
    static int read(void* opaque, uint8_t* buffer, int size);
    static int64_t seek(void* opaque, int64_t offset, int whence);

    struct Disc;
    std::unique_ptr<Disc> m_disc;
    AVIOContext* m_avio = nullptr;
    // Where the stream's blocks come from: runs of sectors of the title set's video.
    struct Cell {
        int64_t start = 0;       // the cell's first block in the stream
        int64_t firstSector = 0; // on the disc
        int64_t count = 0;
    };
    // The disc sector of stream block `block` and how many blocks follow it in its cell.
    bool sectorOf(int64_t block, int64_t* sector, int64_t* run) const;

    std::vector<Cell> m_cells;
    int64_t m_blockCount = 0;
    int64_t m_position = 0; // bytes from the title's first block
    std::array<uint32_t, 16> m_palette{};
    bool m_hasPalette = false;
};
