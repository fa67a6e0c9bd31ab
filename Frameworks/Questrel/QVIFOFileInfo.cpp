/*
 * Reads the structure of a DVD from its IFO tables without decoding any video. It opens the disc
 * and its main table, works out a volume name, then walks the title table and describes each
 * usable title as a program with its length, chapters, video, audio and subtitle streams. Title
 * set tables are opened when a title first needs them and kept for later titles of the same set. A
 * title whose tables cannot be used is passed over; creation fails only if the disc or its main
 * table cannot be read, the caller cancels, or no title remains.
 */
#include "Questrel/QVIFOFileInfo.h"

#include "Questrel/QVFourCC.h"
#include "Questrel/QuestrelDvdRead.h"

#include "Basterra/IM_Logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

extern "C" {
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <dvdread/ifo_types.h>
}

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using QuestrelDvd::Dvd;
using QuestrelDvd::DvdFile;
using QuestrelDvd::Ifo;

// libdvdread's messages go to the product log, not to stderr.
void logDvdRead(void*, dvd_logger_level_t level, const char* format, va_list args)
{
    char line[512];
    std::vsnprintf(line, sizeof line, format, args);
    // libdvdread orders its levels info, error, warning, debug, so this leaves out only the debug
    // text.
    if (level <= DVD_LOGGER_LEVEL_WARN) {
        IM_Logger::share().logInfo("libdvdread: %s", line);
    }
}
const dvd_logger_cb kLogger{&logDvdRead};

// Each half of the byte holds one decimal digit: 0x59 gives 59.
int bcd(uint8_t value)
{
    return (value >> 4) * 10 + (value & 0x0f);
}

double secondsOf(const dvd_time_t& time)
{
    // The top two bits of the frame byte give the rate and the low six the frame count in BCD. For
    // 1 min 30 s with a frame byte of 0x52, the rate bits are 1 (25 fps) and the count is 12,
    // giving 90.48 s.
    const double fps = ((time.frame_u & 0xc0) >> 6) == 1 ? 25.0 : 29.97;
    return bcd(time.hour) * 3600.0 + bcd(time.minute) * 60.0 + bcd(time.second) + bcd(time.frame_u & 0x3f) / fps;
}

QString languageOf(uint16_t code)
{
    const char a = char(code >> 8);
    const char b = char(code & 0xff);
    // The code packs two letters, high byte first: 0x656e is "en". Anything but two lower-case
    // letters, such as 0, counts as no language.
    if (a < 'a' || a > 'z' || b < 'a' || b > 'z') {
        return {};
    }
    return QString(QChar::fromLatin1(a)) + QChar::fromLatin1(b);
}

// The MPEG-PS stream id a DVD audio stream carries, as the demuxer numbers it.
int32_t audioStreamID(int format, int number)
{
    // MPEG audio has a stream code of its own; the other formats share one private stream and are
    // told apart by a substream number. DTS stream 1 is thus 0x89.
    switch (format) {
    case 0:
        return 0x80 + number; // AC-3
    case 2:
    case 3:
        return 0x1c0 + number; // MPEG audio
    case 4:
        return 0xa0 + number; // LPCM
    case 6:
        return 0x88 + number; // DTS
    default:
        return 0x80 + number;
    }
}

uint32_t audioFourCC(int format)
{
    switch (format) {
    case 0:
        return QVFourCC("AC3 ");
    case 2:
    case 3:
        return QVFourCC("MP2 ");
    case 4:
        return QVFourCC("PCM ");
    case 6:
        return QVFourCC("DTS ");
    default:
        return 0;
    }
}

// Chapter starts of one PGC: the running time before each program's first cell.
std::vector<double> chapterStartsOf(const pgc_t* pgc)
{
    std::vector<double> starts;
    if (!pgc || !pgc->program_map || !pgc->cell_playback) {
        return starts;
    }
    // Entry c is the running time before the cell at index c, with the total in the extra last
    // entry. Cells of 10, 20 and 30 s give 0, 10, 30, 60; programs starting at cells 1 and 3 then
    // start at 0 and 30 s.
    std::vector<double> cellStart(size_t(pgc->nr_of_cells) + 1, 0.0);
    for (int c = 0; c < pgc->nr_of_cells; ++c) {
        cellStart[size_t(c) + 1] = cellStart[size_t(c)] + secondsOf(pgc->cell_playback[c].playback_time);
    }
    for (int p = 0; p < pgc->nr_of_programs; ++p) {
        const int cell = pgc->program_map[p];
        // Cell numbers in the map count from 1. One out of range is left out, so there can be
        // fewer starts than programs.
        if (cell >= 1 && cell <= pgc->nr_of_cells) {
            starts.push_back(cellStart[size_t(cell) - 1]);
        }
    }
    return starts;
}

} // namespace

QVIFOFileInfo::QVIFOFileInfo(const QString& dvdPath) : QVMediaFileInfo(dvdPath) {}

QVIFOFileInfo::~QVIFOFileInfo() = default;

std::shared_ptr<QVIFOFileInfo> QVIFOFileInfo::create(const QString& dvdPath, QString* error,
                                                     const std::atomic<bool>* cancel)
{
    // Logs the reason, passes it to the caller if wanted, and gives the null result.
    auto fail = [&](const QString& sentence) -> std::shared_ptr<QVIFOFileInfo> {
        IM_Logger::share().logError("DVD %s: %s", qUtf8Printable(dvdPath), qUtf8Printable(sentence));
        if (error) {
            *error = sentence;
        }
        return nullptr;
    };
    const QFileInfo file(dvdPath);
    if (!file.exists()) {
        return fail(QStringLiteral("The disc or folder does not exist."));
    }
    if (!file.isReadable()) {
        return fail(QStringLiteral("The disc cannot be read: check its permissions."));
    }
    const QByteArray name = QFile::encodeName(dvdPath);
    Dvd dvd(DVDOpen2(nullptr, &kLogger, name.constData()));
    if (!dvd) {
        return fail(QStringLiteral("This is not a readable DVD."));
    }
    // The table check comes before ifoOpen parses the same tables, here and for the title sets
    // below; keep that order.
    if (!QuestrelDvd::ifoTablesFit(dvd.get(), 0)) {
        return fail(QStringLiteral("The disc's title table (VIDEO_TS.IFO) is damaged."));
    }
    Ifo vmg(ifoOpen(dvd.get(), 0));
    if (!vmg || !vmg->tt_srpt) {
        return fail(QStringLiteral("The disc's title table (VIDEO_TS.IFO) is damaged."));
    }

    auto info = std::make_shared<QVIFOFileInfo>(dvdPath);
    char volume[33] = {};
    if (DVDUDFVolumeInfo(dvd.get(), volume, sizeof volume, nullptr, 0) == 0 && volume[0]) {
        info->setVolumeName(QString::fromLatin1(volume).trimmed());
    } else {
        // Without a volume name in the file system, the path supplies one: "Movie.iso" gives
        // "Movie", and "Movie/VIDEO_TS" gives its parent's name, "Movie".
        QString folder = file.isDir() ? file.absoluteFilePath() : file.completeBaseName();
        if (QFileInfo(folder).fileName().compare(QLatin1String("VIDEO_TS"), Qt::CaseInsensitive) == 0) {
            folder = QFileInfo(folder).absolutePath();
        }
        info->setVolumeName(QFileInfo(folder).fileName());
    }
    info->setMediaFileName(info->volumeName());
    info->setFormatName(QStringLiteral("dvd"));
    info->setIsSeekable(true);

    // Indexed by title set number, which counts from 1, so slot 0 stays empty. The loop enlarges
    // it if a title names a higher set than announced.
    std::vector<Ifo> titleSets(size_t(vmg->vts_atrt ? vmg->vts_atrt->nr_of_vtss : 0) + 1);
    double longest = 0;
    bool scrambledChecked = false;
    const tt_srpt_t* table = vmg->tt_srpt;
    for (int t = 0; t < table->nr_of_srpts; ++t) {
        // Cancelling takes effect between titles and discards what has been gathered.
        if (cancel && cancel->load()) {
            return fail(QStringLiteral("Reading the disc was cancelled."));
        }
        const title_info_t& title = table->title[t];
        const int set = title.title_set_nr;
        if (set < 1 || set > 99) {
            continue;
        }
        if (size_t(set) >= titleSets.size()) {
            titleSets.resize(size_t(set) + 1);
        }
        if (!titleSets[size_t(set)] && QuestrelDvd::ifoTablesFit(dvd.get(), set)) {
            titleSets[size_t(set)].reset(ifoOpen(dvd.get(), set));
        }
        const ifo_handle_t* vts = titleSets[size_t(set)].get();
        // vts_ttn is the title's number within its set and counts from 1; it is checked here
        // because it indexes the set's table below.
        if (!vts || !vts->vtsi_mat || !vts->vts_ptt_srpt || !vts->vts_pgcit || title.vts_ttn < 1 ||
            title.vts_ttn > vts->vts_ptt_srpt->nr_of_srpts) {
            IM_Logger::share().logError("DVD %s: title %d skipped, its title set %d cannot be read.",
                                        qUtf8Printable(dvdPath), t + 1, set);
            continue;
        }
        const ttu_t& ttu = vts->vts_ptt_srpt->title[title.vts_ttn - 1];
        if (ttu.nr_of_ptts < 1 || !ttu.ptt) {
            continue;
        }
        // The program chain of the title's first chapter stands for the whole title: its length,
        // chapters and streams come from there.
        const int pgcn = ttu.ptt[0].pgcn;
        if (pgcn < 1 || pgcn > vts->vts_pgcit->nr_of_pgci_srp) {
            continue;
        }
        const pgc_t* pgc = vts->vts_pgcit->pgci_srp[pgcn - 1].pgc;
        if (!pgc) {
            continue;
        }

        auto program = std::make_shared<ProgramInfo>();
        // Numbered by place in the disc's table, so skipped titles leave gaps (1, 3) and the ID
        // still names the right title on the disc.
        program->ID = t + 1;
        program->mediaLength = secondsOf(pgc->playback_time);
        program->chapterStarts = chapterStartsOf(pgc);

        const vtsi_mat_t* mat = vts->vtsi_mat;
        const video_attr_t& v = mat->vts_video_attr;
        VideoStreamInfo video;
        video.ID = 0x1e0;
        video.fourCC = v.mpeg_version == 0 ? QVFourCC("MPG1") : QVFourCC("MPG2");
        const bool pal = v.video_format == 1;
        // Picture size 3 has half the lines: 288 for PAL, 240 for NTSC.
        const int height = (pal ? 576 : 480) / (v.picture_size == 3 ? 2 : 1);
        static const int kWidths[] = {720, 704, 352, 352};
        video.videoSrcInfo = {kWidths[v.picture_size & 3], height, pal ? 25.0 : 30000.0 / 1001.0};
        const double aspect = v.display_aspect_ratio == 3 ? 16.0 / 9.0 : 4.0 / 3.0;
        video.displayHeight = height;
        // Rounds, then clears the lowest bit to keep the width even: 480 lines at 16:9 give 853
        // and then 852; 576 lines give 1024.
        video.displayWidth = int32_t(height * aspect + 0.5) & ~1;
        program->videoStreamInfos.append(video);

        for (int a = 0; a < mat->nr_of_vts_audio_streams && a < 8; ++a) {
            // The top bit marks the stream as present in this program chain; bits 8 to 10 hold its
            // number. 0x8100 with AC-3 gives ID 0x81.
            if (!(pgc->audio_control[a] & 0x8000)) {
                continue;
            }
            const audio_attr_t& attr = mat->vts_audio_attr[a];
            AudioStreamInfo audio;
            audio.ID = audioStreamID(attr.audio_format, (pgc->audio_control[a] >> 8) & 0x7);
            audio.fourCC = audioFourCC(attr.audio_format);
            // The disc stores the channel count less one.
            audio.audioInfo = {attr.sample_frequency == 1 ? 96000 : 48000, attr.channels + 1};
            audio.language = languageOf(attr.lang_code);
            // The first stream present becomes the preferred one.
            if (program->bestAudioStreamID < 0) {
                program->bestAudioStreamID = audio.ID;
            }
            program->audioStreamInfos.append(audio);
        }
        for (int s = 0; s < mat->nr_of_vts_subp_streams && s < 32; ++s) {
            // Same scheme as for audio, with the presence flag in bit 31 and the number in bits 24
            // to 28: 0x82000000 gives ID 0x22.
            if (!(pgc->subp_control[s] & 0x80000000u)) {
                continue;
            }
            SubPicStreamInfo sub;
            sub.ID = 0x20 + int32_t((pgc->subp_control[s] >> 24) & 0x1f);
            sub.fourCC = QVFourCC("DVDS");
            sub.languageDesc = languageOf(mat->vts_subp_attr[s].lang_code);
            sub.streamName = QStringLiteral("Subtitle %1").arg(s + 1);
            sub.streamDescription = sub.languageDesc.isEmpty() ? sub.streamName : sub.languageDesc;
            program->subPicStreamInfos.append(sub);
        }
        // Only the first usable title that has cells is tested, and its answer stands for the
        // whole disc.
        if (!scrambledChecked && pgc->cell_playback && pgc->nr_of_cells > 0) {
            scrambledChecked = true;
            info->setHasCSSProtect(QuestrelDvd::titleIsScrambled(dvd.get(), set, pgc->cell_playback[0].first_sector));
        }
        // The comparison is strict, so of two equally long titles the earlier stays the main one.
        if (program->mediaLength > longest) {
            longest = program->mediaLength;
            info->setMainTitle(program->ID);
        }
        info->setTitleSet(program->ID, set);
        info->addProgramInfo(program);
    }
    if (info->programInfos().empty()) {
        return fail(QStringLiteral("The disc has no title that can be read."));
    }
    return info;
}
