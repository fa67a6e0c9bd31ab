/*
 * Presents the scattered cells of one DVD title as a single seekable byte stream for FFmpeg.
 * open() follows the disc's tables from title to title set, program chain and cells, records each
 * kept cell as a run of sectors, and builds the AVIOContext last. From then on FFmpeg drives
 * read() and seek(), which share m_position, and sectorOf() turns a place in the stream into a
 * sector. openDemuxer() works only after open() has succeeded.
 */
#include "Questrel/QVDvdTitleStream.h"

#include "Questrel/QuestrelDvdRead.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// 64 KiB is 32 DVD blocks of 2048 bytes, so filling the buffer from a block boundary can take the
// whole-block path in read().
constexpr int kAvioBufferSize = 64 * 1024;

// Discards libdvdread's messages; failures reach the user through the sentences of open() instead.
void quietLog(void*, dvd_logger_level_t, const char*, va_list) {}
const dvd_logger_cb kQuiet{&quietLog};

// A palette entry of the disc (0x00YYCrCb) as 0xRRGGBB.
uint32_t rgbOf(uint32_t ycrcb)
{
    // Cr and Cb are stored with 128 as their zero. As an example, 0x0051F05A has y 81, cr 112 and
    // cb -38, which gives 238, 14 and 14, or 0xEE0E0E.
    const double y = double((ycrcb >> 16) & 0xff);
    const double cr = double((ycrcb >> 8) & 0xff) - 128.0;
    const double cb = double(ycrcb & 0xff) - 128.0;
    // Saturated colours can land outside 0 to 255. Without the clamp, a large or negative value
    // would spill into the neighbouring channels when the three are packed.
    const auto channel = [](double v) { return uint32_t(std::clamp(std::lround(v), 0L, 255L)); };
    const uint32_t r = channel(y + 1.402 * cr);
    const uint32_t g = channel(y - 0.344136 * cb - 0.714136 * cr);
    const uint32_t b = channel(y + 1.772 * cb);
    return r << 16 | g << 8 | b;
}

} // namespace

// Member order matters: members are destroyed in reverse, so the open VOB file goes before the
// reader it came from. `block` holds one sector for reads that do not start or end on a block
// boundary.
struct QVDvdTitleStream::Disc {
    QuestrelDvd::Dvd dvd;
    QuestrelDvd::DvdFile vob;
    std::vector<unsigned char> block = std::vector<unsigned char>(DVD_VIDEO_LB_LEN);
};

QVDvdTitleStream::QVDvdTitleStream() = default;

QVDvdTitleStream::~QVDvdTitleStream()
{
    // avio_context_free() leaves the buffer alone, so it is freed first. It is taken from the
    // context because FFmpeg may have replaced the one allocated in open().
    if (m_avio) {
        av_freep(&m_avio->buffer);
        avio_context_free(&m_avio);
    }
}

bool QVDvdTitleStream::open(const QString& path, int32_t title, QString* error)
{
    auto fail = [error](const QString& sentence) {
        if (error) {
            *error = sentence;
        }
        return false;
    };
    m_disc = std::make_unique<Disc>();
    m_disc->dvd.reset(DVDOpen2(nullptr, &kQuiet, QFile::encodeName(path).constData()));
    dvd_reader_t* dvd = m_disc->dvd.get();
    if (!dvd) {
        return fail(QStringLiteral("This is not a readable DVD."));
    }
    // IFO 0 is the disc's video manager, whose title table leads from a disc title to its title
    // set. `info` points into it, so `vmg` has to stay alive until the end of open().
    const QuestrelDvd::Ifo vmg = QuestrelDvd::openIfo(dvd, 0);
    if (!vmg || !vmg->tt_srpt || title < 1 || title > vmg->tt_srpt->nr_of_srpts) {
        return fail(QStringLiteral("The disc has no title %1.").arg(title));
    }
    const title_info_t& info = vmg->tt_srpt->title[title - 1];
    const QuestrelDvd::Ifo vts = QuestrelDvd::openIfo(dvd, info.title_set_nr);
    // vts_ttn is the title's number within its own set, not on the disc: disc title 3 may be title
    // 1 of set 2. Both count from 1 while the arrays count from 0.
    if (!vts || !vts->vts_ptt_srpt || !vts->vts_pgcit || info.vts_ttn < 1 ||
        info.vts_ttn > vts->vts_ptt_srpt->nr_of_srpts) {
        return fail(QStringLiteral("The title set of title %1 cannot be read.").arg(title));
    }
    const ttu_t& ttu = vts->vts_ptt_srpt->title[info.vts_ttn - 1];
    // The chain of the title's first chapter is the one played. A title without chapters gives 0,
    // which the range check below turns down.
    const int pgcn = ttu.nr_of_ptts > 0 && ttu.ptt ? ttu.ptt[0].pgcn : 0;
    if (pgcn < 1 || pgcn > vts->vts_pgcit->nr_of_pgci_srp) {
        return fail(QStringLiteral("Title %1 has no program chain.").arg(title));
    }
    const pgc_t* pgc = vts->vts_pgcit->pgci_srp[pgcn - 1].pgc;
    if (!pgc || !pgc->cell_playback || pgc->nr_of_cells < 1) {
        return fail(QStringLiteral("Title %1 has no cells.").arg(title));
    }
    m_cells.clear();
    m_blockCount = 0;
    for (int c = 0; c < pgc->nr_of_cells; ++c) {
        const cell_playback_t& cell = pgc->cell_playback[c];
        // The cells of all angles follow one another in the chain; keeping them all would play the
        // scene once per angle.
        if (cell.block_type == BLOCK_TYPE_ANGLE_BLOCK && cell.block_mode != BLOCK_MODE_FIRST_CELL) {
            continue; // another angle of the same scene
        }
        // last_sector is inclusive, so sectors 100 to 149 make 50 blocks. Widening before the
        // subtraction lets a reversed pair come out negative instead of wrapping to a huge count.
        const int64_t count = int64_t(cell.last_sector) - int64_t(cell.first_sector) + 1;
        if (count <= 0) {
            continue;
        }
        // Each start is the running total, so m_cells is sorted and has no gaps, as the binary
        // search in sectorOf() requires. Cells of 50 and 30 blocks start at 0 and 50.
        m_cells.push_back({m_blockCount, int64_t(cell.first_sector), count});
        m_blockCount += count;
    }
    m_position = 0;
    m_hasPalette = false;
    for (size_t i = 0; i < m_palette.size(); ++i) {
        m_palette[i] = rgbOf(pgc->palette[i]);
        // Looks at the raw entries of the disc, not the converted colours; one nonzero entry is
        // enough.
        m_hasPalette = m_hasPalette || pgc->palette[i] != 0;
    }
    // Cell sectors are counted from the start of these VOBs, so they go to DVDReadBlocks()
    // unchanged.
    m_disc->vob.reset(DVDOpenFile(dvd, info.title_set_nr, DVD_READ_TITLE_VOBS));
    // Also catches a chain whose cells were all skipped, before m_cells.front() is used below.
    if (!m_disc->vob || m_blockCount <= 0) {
        return fail(QStringLiteral("The video of title %1 cannot be opened.").arg(title));
    }
    if (QuestrelDvd::titleIsScrambled(dvd, info.title_set_nr, uint32_t(m_cells.front().firstSector))) {
        return fail(QStringLiteral("Title %1 of this disc is copy-protected, and this system cannot unlock it, so it "
                                   "cannot be read.")
                        .arg(title));
    }
    // Has to come from av_malloc() because FFmpeg may free or replace it. The context keeps `this`
    // for its callbacks, so the object must stay where it is.
    auto* buffer = static_cast<unsigned char*>(av_malloc(kAvioBufferSize));
    m_avio = buffer ? avio_alloc_context(buffer, kAvioBufferSize, 0, this, &QVDvdTitleStream::read, nullptr,
                                         &QVDvdTitleStream::seek)
                    : nullptr;
    if (!m_avio) {
        // The buffer still belongs to this function when no context was made; av_free() accepts
        // null.
        av_free(buffer);
        return fail(QStringLiteral("There is not enough memory to read the disc."));
    }
    return true;
}

QuestrelFF::FormatContext QVDvdTitleStream::openDemuxer(QuestrelFF::InterruptState* interrupt, QString* error)
{
    if (!m_avio) {
        if (error) {
            *error = QStringLiteral("The disc is not open.");
        }
        return nullptr;
    }
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) {
        if (error) {
            *error = QStringLiteral("There is not enough memory to read the disc.");
        }
        return nullptr;
    }
    raw->pb = m_avio;
    // Tells FFmpeg that the I/O context is the caller's, so closing the demuxer leaves m_avio to
    // this object.
    raw->flags |= AVFMT_FLAG_CUSTOM_IO;
    // Set before the input is opened, since opening already reads from the disc. The demuxer keeps
    // the pointer, so `interrupt` has to outlive it.
    if (interrupt) {
        raw->interrupt_callback = {&QuestrelFF::InterruptState::callback, interrupt};
    }
    const int opened = avformat_open_input(&raw, nullptr, av_find_input_format("mpeg"), nullptr);
    if (opened < 0) { // the context was freed
        if (error) {
            *error = QStringLiteral("The title's video cannot be read (%1).").arg(QuestrelFF::errorText(opened));
        }
        return nullptr;
    }
    return QuestrelFF::FormatContext(raw);
}

bool QVDvdTitleStream::sectorOf(int64_t block, int64_t* sector, int64_t* run) const
{
    // Finds the first cell that starts after `block`; the one before it holds the block. With
    // cells starting at 0 and 50, the second being 30 blocks from sector 400, block 60 gives
    // sector 410 and a run of 20, which counts the block itself.
    const auto cell = std::upper_bound(m_cells.begin(), m_cells.end(), block,
                                       [](int64_t value, const Cell& c) { return value < c.start; });
    if (cell == m_cells.begin() || block < 0 || block >= m_blockCount) {
        return false;
    }
    const Cell& found = *(cell - 1);
    *sector = found.firstSector + (block - found.start);
    *run = found.count - (block - found.start);
    return true;
}

int QVDvdTitleStream::read(void* opaque, uint8_t* buffer, int size)
{
    auto* self = static_cast<QVDvdTitleStream*>(opaque);
    dvd_file_t* vob = self->m_disc->vob.get();
    int done = 0;
    while (done < size) {
        int64_t sector = 0;
        int64_t run = 0;
        if (!self->sectorOf(self->m_position / DVD_VIDEO_LB_LEN, &sector, &run)) {
            break;
        }
        const int offset = int(self->m_position % DVD_VIDEO_LB_LEN);
        if (offset == 0 && size - done >= DVD_VIDEO_LB_LEN) { // whole blocks straight into the buffer
            // Stops at the cell's end, because the next cell may lie elsewhere on the disc. Fewer
            // blocks than asked may arrive; the position moves by what did, and the loop goes on
            // from there.
            const int64_t count = std::min<int64_t>((size - done) / DVD_VIDEO_LB_LEN, run);
            const ssize_t read = DVDReadBlocks(vob, int(sector), size_t(count), buffer + done);
            if (read <= 0) {
                break;
            }
            done += int(read) * DVD_VIDEO_LB_LEN;
            self->m_position += int64_t(read) * DVD_VIDEO_LB_LEN;
            continue;
        }
        // Only whole blocks can be read, so a partial one goes through the spare block. Position
        // 5000 is block 2 at offset 904, leaving at most 1144 bytes to copy.
        unsigned char* block = self->m_disc->block.data();
        if (DVDReadBlocks(vob, int(sector), 1, block) != 1) {
            break;
        }
        const int n = std::min(size - done, DVD_VIDEO_LB_LEN - offset);
        std::copy_n(block + offset, n, buffer + done);
        done += n;
        self->m_position += n;
    }
    // Bytes already gathered are handed over first. FFmpeg expects AVERROR_EOF rather than 0 when
    // there are none.
    return done > 0 ? done : AVERROR_EOF;
}

int64_t QVDvdTitleStream::seek(void* opaque, int64_t offset, int whence)
{
    auto* self = static_cast<QVDvdTitleStream*>(opaque);
    const int64_t size = self->m_blockCount * DVD_VIDEO_LB_LEN;
    // FFmpeg may add AVSEEK_FORCE to any mode, so it is masked off. AVSEEK_SIZE only asks for the
    // length and must not move the position.
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
        return size;
    case SEEK_SET:
        self->m_position = offset;
        break;
    case SEEK_CUR:
        self->m_position += offset;
        break;
    case SEEK_END:
        self->m_position = size + offset;
        break;
    default:
        return -1;
    }
    // A target outside the title lands on its nearest end, and the caller gets the position
    // actually reached. At `size`, read() reports the end.
    self->m_position = std::clamp<int64_t>(self->m_position, 0, size);
    return self->m_position;
}
