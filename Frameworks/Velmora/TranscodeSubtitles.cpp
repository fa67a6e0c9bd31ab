/*
 * Carries text subtitles into the output as a stream, into SubRip files beside it, or both. add()
 * creates the tracks and export files once, and openDecoders() then points every track at the
 * current source. For each section, take() receives packets from the source's demuxer and
 * readExternal() reads subtitle files of their own; both lead to takePacket(), which trims, shifts
 * and writes. finish() completes the exports under temporary names, and place() moves them to
 * their final ones. The tracks, the export names already given out and one encoding buffer are
 * shared by these steps.
 */
#include "Velmora/TranscodeSubtitles.h"

#include "Platform/FileNameLimit.h"

#include "Questrel/TranscodeSource.h"
#include "Velmora/ConvertJobPaths.h"
#include "Velmora/TranscodeMuxer.h"
#include "Velmora/TranscodeRun.h"
#include "Velmora/TranscodeSection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace QuestrelFF;

// A text subtitle track: kept as an output stream, exported as SubRip, or both.
struct TranscodeSubtitles::Track {
    AVStream* stream = nullptr; // in the output; null when only exported
    // Later sources find their subtitle by this position, whatever its codec or language.
    size_t entry = SIZE_MAX;    // the kept entry, the same position in every source's list; SIZE_MAX: none
    CodecContext encoder;       // null when the packets are copied
    QString language;
    std::unique_ptr<TranscodeOutput> exported; // the .srt beside the output, under a temporary name
    QString exportPath;                        // its final name
    QString exportStem;                        // that name without ".srt" and a number making it free
    AVStream* exportStream = nullptr;
    CodecContext exportEncoder;
    // Per source.
    FormatContext external; // a subtitle file of its own; null: the source's demuxer
    // Stream position in `external` or in the source's demuxer. Negative when the current source
    // has nothing for this track, which then stays silent until the next source.
    int inputIndex = -1;
    CodecContext decoder;
    CodecContext bridge; // a copied track's encoder for a source whose track has another codec
};

namespace {

// Bitmap subtitles fail this test, as do codecs FFmpeg has no descriptor for.
bool isTextSubtitle(const AVStream* stream)
{
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(stream->codecpar->codec_id);
    return stream->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE && descriptor &&
           (descriptor->props & AV_CODEC_PROP_TEXT_SUB);
}

// The ASS header text encoders need: the track's own, else a plain default.
QByteArray subtitleHeader(const AVCodecContext* decoder)
{
    if (decoder && decoder->subtitle_header && decoder->subtitle_header_size > 0) {
        return QByteArray(reinterpret_cast<const char*>(decoder->subtitle_header), decoder->subtitle_header_size);
    }
    return QByteArrayLiteral(
        "[Script Info]\r\nScriptType: v4.00+\r\nPlayResX: 384\r\nPlayResY: 288\r\n\r\n[V4+ Styles]\r\n"
        "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, "
        "Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, "
        "MarginL, MarginR, MarginV, Encoding\r\nStyle: Default,Arial,16,&Hffffff,&Hffffff,&H0,&H0,0,0,0,0,100,"
        "100,0,0,1,1,0,2,10,10,10,0\r\n\r\n[Events]\r\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, "
        "MarginV, Effect, Text\r\n");
}

// Opens a decoder just for its header, since many text decoders only produce one when opened. Any
// failure on the way gives the default header instead of an error.
QByteArray headerOf(const AVStream* stream)
{
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    CodecContext decoder(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (decoder && avcodec_parameters_to_context(decoder.get(), stream->codecpar) >= 0 &&
        avcodec_open2(decoder.get(), codec, nullptr) >= 0) {
        return subtitleHeader(decoder.get());
    }
    return subtitleHeader(nullptr);
}

} // namespace

TranscodeSubtitles::TranscodeSubtitles(TranscodeRun& run, TranscodeMuxer& muxer,
                                       const std::vector<TranscodeSource>& sources)
    : m_run(run), m_muxer(muxer), m_sources(sources)
{
}

// Defined here because the track pointers can only be destroyed where Track is a complete type.
TranscodeSubtitles::~TranscodeSubtitles() = default;

// Where kept subtitle `entry` of source `sourceIndex` is read: the source's own demuxer, or a
// file of its own opened into `external`. -1 when there is no such text track.
int TranscodeSubtitles::subtitleInput(size_t sourceIndex, const ConvertJobSubtitle& entry, FormatContext* external)
{
    AVFormatContext* context = m_sources[sourceIndex].context();
    // An entry whose path resolves to the source itself is read through the source's open demuxer
    // instead of opening the file twice.
    if (!entry.path.isEmpty() &&
        ConvertJobPaths::resolved(entry.path) != ConvertJobPaths::resolved(m_run.job.sources[sourceIndex].path)) {
        // A subtitle file that cannot be opened counts as a missing track and does not fail the
        // run, so its message is dropped.
        QString ignored;
        *external = openInput(entry.path, &m_run.interrupt, nullptr, &ignored);
        if (!*external || avformat_find_stream_info(external->get(), nullptr) < 0) {
            external->reset();
            return -1;
        }
        context = external->get();
    }
    const int index = entry.streamId >= 0
                          ? TranscodeSource::streamIndexForId(context, entry.streamId, AVMEDIA_TYPE_SUBTITLE)
                          : av_find_best_stream(context, AVMEDIA_TYPE_SUBTITLE, -1, -1, nullptr, 0);
    return index >= 0 && isTextSubtitle(context->streams[index]) ? index : -1;
}

// Returns null with the sentence already in the run. The encoder works in milliseconds, the unit
// takePacket() computes in.
CodecContext TranscodeSubtitles::openEncoder(const char* name, const QByteArray& header, bool globalHeader)
{
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    CodecContext encoder(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!encoder) {
        m_run.fail(QStringLiteral("The subtitle encoder \"%1\" is not available.").arg(QLatin1String(name)));
        return nullptr;
    }
    encoder->time_base = {1, 1000};
    // The codec context frees this buffer itself, so it must come from FFmpeg's allocator. The
    // extra zero byte ends the text for readers that treat it as a string.
    encoder->subtitle_header = static_cast<uint8_t*>(av_mallocz(size_t(header.size()) + 1));
    if (!encoder->subtitle_header) {
        m_run.fail(TranscodeRun::noMemory());
        return nullptr;
    }
    memcpy(encoder->subtitle_header, header.constData(), size_t(header.size()));
    encoder->subtitle_header_size = int(header.size());
    if (globalHeader) {
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    const int opened = avcodec_open2(encoder.get(), codec, nullptr);
    if (opened < 0) {
        m_run.fail(QStringLiteral("The subtitle encoder \"%1\" could not be opened (%2).")
                       .arg(QLatin1String(name), errorText(opened)));
        return nullptr;
    }
    return encoder;
}

// The first source decides which tracks exist. Sources after it can only fill these tracks,
// because the output's streams are fixed from here on.
bool TranscodeSubtitles::add()
{
    const ConvertJob& job = m_run.job;
    // Runs parallel to `m_tracks`: each push to one needs a push to the other, as the export loop
    // indexes both with `i`.
    std::vector<QByteArray> headers; // each track's header, for its export
    std::vector<FormatContext> keepOpen;
    if (!job.subtitleEncoder.isEmpty()) {
        const std::vector<ConvertJobSubtitle>& entries = job.sources.front().keptSubtitles;
        for (size_t e = 0; e < entries.size(); ++e) {
            const ConvertJobSubtitle& entry = entries[e];
            FormatContext external;
            const int index = subtitleInput(0, entry, &external);
            if (index < 0) {
                continue; // bitmap or missing tracks are not carried as text
            }
            AVFormatContext* context = external ? external.get() : m_sources.front().context();
            const AVStream* stream = context->streams[index];
            auto track = std::make_unique<Track>();
            // The position in the job's list, not in `m_tracks`: if entry 0 is a bitmap track and
            // entry 1 is text, the only track made has entry 1.
            track->entry = e;
            track->language = entry.language;
            if (track->language.isEmpty()) {
                if (const AVDictionaryEntry* tag = av_dict_get(stream->metadata, "language", nullptr, 0)) {
                    track->language = QString::fromUtf8(tag->value);
                }
            }
            const QByteArray header = headerOf(stream);
            const AVCodec* wanted = avcodec_find_encoder_by_name(job.subtitleEncoder.toUtf8().constData());
            track->stream = avformat_new_stream(m_muxer.context(), nullptr);
            if (!track->stream) {
                return m_run.fail(TranscodeRun::noMemory());
            }
            if (wanted && wanted->id == stream->codecpar->codec_id) { // same codec: the packets are copied
                if (avcodec_parameters_copy(track->stream->codecpar, stream->codecpar) < 0) {
                    return m_run.fail(TranscodeRun::noMemory());
                }
                // The tag belongs to the input's container and may be invalid in the output's;
                // zero lets the muxer choose its own.
                track->stream->codecpar->codec_tag = 0;
            } else {
                track->encoder =
                    openEncoder(job.subtitleEncoder.toUtf8().constData(), header, m_muxer.wantsGlobalHeader());
                // When openEncoder() has failed, its more exact sentence is already in the run and
                // fail() keeps that one.
                if (!track->encoder ||
                    avcodec_parameters_from_context(track->stream->codecpar, track->encoder.get()) < 0) {
                    return m_run.fail(TranscodeRun::noMemory());
                }
            }
            // Only a request: the muxer may settle on another time base when the header is
            // written, so packets are rescaled to whatever the stream holds by then.
            track->stream->time_base = {1, 1000};
            if (!track->language.isEmpty()) {
                av_dict_set(&track->stream->metadata, "language", track->language.toUtf8().constData(), 0);
            }
            headers.push_back(header);
            keepOpen.push_back(std::move(external));
            m_tracks.push_back(std::move(track));
        }
    }
    if (!job.exportSubtitles) {
        return true;
    }
    // These tracks have neither an output stream nor an entry, and so exist only for their export.
    if (m_tracks.empty()) { // nothing kept: every text track of the first source
        AVFormatContext* context = m_sources.front().context();
        for (unsigned i = 0; i < context->nb_streams; ++i) {
            if (!isTextSubtitle(context->streams[i])) {
                continue;
            }
            auto track = std::make_unique<Track>();
            if (const AVDictionaryEntry* tag = av_dict_get(context->streams[i]->metadata, "language", nullptr, 0)) {
                track->language = QString::fromUtf8(tag->value);
            }
            // Set once here, since openDecoders() leaves the index of such a track alone for the
            // first source.
            track->inputIndex = int(i);
            headers.push_back(headerOf(context->streams[i]));
            m_tracks.push_back(std::move(track));
        }
    }
    const QFileInfo output(job.outputFile);
    // Only the last suffix is dropped: "film.cut.mkv" with the language "en" is exported as
    // "film.cut.en.srt".
    const QString base = output.dir().filePath(output.completeBaseName());
    static const QRegularExpression kLanguage(QStringLiteral("^[a-z]{2,3}$"));
    for (size_t i = 0; i < m_tracks.size(); ++i) {
        Track& track = *m_tracks[i];
        // A tag is only a language when it looks like one: anything else could leave the folder.
        track.exportStem =
            base + (kLanguage.match(track.language).hasMatch() ? QLatin1Char('.') + track.language : QString());
        track.exportPath = freeExportName(track.exportStem);
        // Noted at once, so that a second track of the same language gets the next number instead
        // of the same name.
        m_exportNames << track.exportPath;
        const QString temporary = ConvertJobPaths::temporaryFor(track.exportPath);
        track.exported = std::make_unique<TranscodeOutput>();
        if (avformat_alloc_output_context2(&track.exported->context, nullptr, "srt", nullptr) < 0) {
            return m_run.fail(QStringLiteral("Subtitles cannot be exported on this system."));
        }
        track.exportEncoder = openEncoder("srt", headers[i], false);
        if (!track.exportEncoder) {
            return false;
        }
        track.exportStream = avformat_new_stream(track.exported->context, nullptr);
        if (!track.exportStream ||
            avcodec_parameters_from_context(track.exportStream->codecpar, track.exportEncoder.get()) < 0) {
            return m_run.fail(TranscodeRun::noMemory());
        }
        track.exportStream->time_base = {1, 1000};
        track.exported->writer = std::make_unique<TranscodeWriteBehind>(TranscodeWriteBehind::Mode::Direct);
        const int opened = track.exported->writer->open(temporary);
        if (opened < 0) {
            track.exported->writer.reset();
            return m_run.fail(TranscodeRun::writeError(opened));
        }
        // The header below is written through this writer, so it has to be attached first.
        track.exported->context->pb = track.exported->writer->context();
        track.exported->path = temporary;
        const int header = avformat_write_header(track.exported->context, nullptr);
        if (header < 0) {
            return m_run.fail(TranscodeRun::writeError(header));
        }
    }
    return true;
}

// Every file the job reads or writes besides the exported subtitles.
QStringList TranscodeSubtitles::jobPaths() const
{
    const ConvertJob& job = m_run.job;
    QStringList paths{job.outputFile, job.temporaryFile, job.replacementAudioPath, job.artworkPath};
    for (const ConvertJobSource& source : job.sources) {
        paths << source.path;
        for (const ConvertJobSubtitle& subtitle : source.keptSubtitles) {
            paths << subtitle.path;
        }
        for (const ConvertJobOverlay& overlay : source.overlays) {
            paths << overlay.imagePath;
        }
    }
    QStringList resolved;
    for (const QString& path : paths) {
        // Unset paths are left out, and the rest are resolved so that different spellings of one
        // file compare equal.
        if (!path.isEmpty()) {
            resolved << ConvertJobPaths::resolved(path);
        }
    }
    return resolved;
}

// "<stem>.srt", else the first "<stem>.N.srt" that names no file yet: a file of the user's with
// that name stays as it is.
QString TranscodeSubtitles::freeExportName(const QString& stem) const
{
    const QStringList used = jobPaths();
    for (int n = 0;; ++n) {
        // A stem as long as a file name (a long output title) is cut, its number and extension kept.
        const QString number = n == 0 ? QString() : QStringLiteral(".%1").arg(n);
        const QFileInfo stemInfo(stem);
        const QString path = stemInfo.dir().filePath(
            FileNameLimit::fittedTitle(stemInfo.fileName(), QStringLiteral("srt"), number.toUtf8().size()) + number +
            QStringLiteral(".srt"));
        // exists() follows links and reports a dangling one as absent, so links are tested
        // separately to keep such a name from being taken as free.
        const QFileInfo info(path);
        if (!m_exportNames.contains(path) && !info.exists() && !info.isSymLink() &&
            !used.contains(ConvertJobPaths::resolved(path))) {
            return path;
        }
    }
}

// Moves a finished export to its name, or to the next free one should a file have appeared there
// meanwhile; an existing file is never replaced.
bool TranscodeSubtitles::placeExport(Track& track)
{
    const QByteArray from = QFile::encodeName(track.exported->path);
    struct stat written;
    // lstat() does not follow links, so a link now standing at the temporary name is refused as
    // well.
    if (lstat(from.constData(), &written) != 0 || !S_ISREG(written.st_mode)) {
        return false; // not the file written here any more
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray to = QFile::encodeName(track.exportPath);
        // Checks and renames in one step: a file that appears at the last moment gives EEXIST
        // instead of being overwritten.
        if (renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
            return true;
        }
        int failure = errno;
        if (failure == EINVAL || failure == ENOSYS) { // a file system without that rename
            // link() also fails with EEXIST when the name is taken. Once it succeeds the export
            // has both names, and the temporary one is dropped.
            if (link(from.constData(), to.constData()) == 0) {
                unlink(from.constData());
                return true;
            }
            failure = errno;
            if (failure != EEXIST) { // nor hard links: the name was free a moment ago
                struct stat existing;
                if (lstat(to.constData(), &existing) == 0) {
                    failure = EEXIST;
                } else if (::rename(from.constData(), to.constData()) == 0) {
                    return true;
                }
            }
        }
        // Only a taken name is worth another try; errors such as missing permission would come
        // back under any name.
        if (failure != EEXIST) {
            return false;
        }
        m_exportNames << track.exportPath;
        // The search starts from the stem again, so the result is "film.1.srt" and not
        // "film.srt.1.srt".
        track.exportPath = freeExportName(track.exportStem);
    }
    return false;
}

// Has to run for each source before its packets are taken. What the previous source left is
// dropped first, and a track this source cannot fill gets a negative index while the run goes on.
bool TranscodeSubtitles::openDecoders(size_t sourceIndex)
{
    const ConvertJobSource& job = m_run.job.sources[sourceIndex];
    for (auto& kept : m_tracks) {
        Track& track = *kept;
        track.decoder.reset();
        track.bridge.reset();
        track.external.reset();
        // A later source may keep fewer subtitles than the first: a track with entry 1 finds
        // nothing in a list of one.
        if (track.entry != SIZE_MAX) {
            track.inputIndex = track.entry < job.keptSubtitles.size()
                                   ? subtitleInput(sourceIndex, job.keptSubtitles[track.entry], &track.external)
                                   : -1;
        } else if (sourceIndex > 0) {
            track.inputIndex = -1; // exported tracks of an unkept first source only
        }
        if (track.inputIndex < 0) {
            continue;
        }
        const AVStream* stream = inputStream(track, sourceIndex);
        const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
        if (!codec) {
            track.inputIndex = -1;
            continue;
        }
        CodecContext decoder(avcodec_alloc_context3(codec));
        if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0) {
            return m_run.fail(TranscodeRun::noMemory());
        }
        // Tells the decoder the unit of the packets' timestamps and durations.
        decoder->pkt_timebase = stream->time_base;
        if (avcodec_open2(decoder.get(), codec, nullptr) < 0) {
            track.inputIndex = -1;
            continue;
        }
        if (track.stream && !track.encoder && stream->codecpar->codec_id != track.stream->codecpar->codec_id) {
            // Packets of another codec would break the copied track: these are encoded into it.
            const AVCodec* same = avcodec_find_encoder(track.stream->codecpar->codec_id);
            if (!same) {
                track.inputIndex = -1;
                track.external.reset();
                continue;
            }
            // The bridge gets this source's own header, so that the styles its lines refer to are
            // known to the encoder.
            track.bridge = openEncoder(same->name, subtitleHeader(decoder.get()), m_muxer.wantsGlobalHeader());
            if (!track.bridge) {
                return false;
            }
        }
        // Handed over last, so a track given up above is left without a decoder.
        track.decoder = std::move(decoder);
    }
    return true;
}

// Tells whether stream `index` of the source's own demuxer feeds a track. Tracks with an external
// file are left out because their index counts the streams of that other file.
bool TranscodeSubtitles::uses(int index) const
{
    return std::any_of(m_tracks.begin(), m_tracks.end(),
                       [&](const auto& track) { return !track->external && track->inputIndex == index; });
}

const AVStream* TranscodeSubtitles::inputStream(const Track& track, size_t sourceIndex) const
{
    const AVFormatContext* context = track.external ? track.external.get() : m_sources[sourceIndex].context();
    return context->streams[track.inputIndex];
}

// Passes a packet of the source's demuxer to the tracks reading its stream. Tracks without input
// have a negative index and match no packet.
bool TranscodeSubtitles::take(TranscodeSection& section, AVPacket* packet)
{
    for (auto& track : m_tracks) {
        if (!track->external && track->inputIndex == packet->stream_index && packet->data &&
            !takePacket(*track, section, packet)) {
            return false;
        }
    }
    return true;
}

// Reads each external file from start to end for the given section, leaving it to takePacket() to
// drop the lines outside. `packet` is only the caller's scratch space and is empty again after
// each line.
bool TranscodeSubtitles::readExternal(TranscodeSection& section, AVPacket* packet)
{
    for (auto& track : m_tracks) {
        if (!track->external || track->inputIndex < 0) {
            continue;
        }
        // An earlier section of the same source has read the file to its end, so it is rewound and
        // the decoder's state cleared.
        av_seek_frame(track->external.get(), -1, 0, AVSEEK_FLAG_BACKWARD);
        if (track->decoder) {
            avcodec_flush_buffers(track->decoder.get());
        }
        while (av_read_frame(track->external.get(), packet) >= 0) {
            const bool ok = packet->stream_index != track->inputIndex || takePacket(*track, section, packet);
            av_packet_unref(packet);
            if (!ok) {
                return false;
            }
        }
    }
    return true;
}

// One subtitle packet of the section: trimmed to it, moved to output time, copied or encoded
// into the output and written to the exported file.
bool TranscodeSubtitles::takePacket(Track& track, TranscodeSection& section, AVPacket* packet)
{
    const AVStream* stream = inputStream(track, section.sourceIndex);
    const int64_t startTime = track.external ? 0 : section.source.startTime();
    // Without a timestamp the line has no place in the output, so it is skipped without failing.
    if (packet->pts == AV_NOPTS_VALUE) {
        return true;
    }
    const double tb = av_q2d(stream->time_base);
    // Seconds from the source's start: a pts of 95000 in milliseconds, in a file starting at 5 s,
    // gives 90. An external file's times are taken as they stand.
    const double start = double(packet->pts) * tb - double(startTime) / AV_TIME_BASE;
    AVSubtitle subtitle{};
    int got = 0;
    // A packet that does not decode can still be copied; only encoding and export need the decoded
    // text.
    if (track.decoder && avcodec_decode_subtitle2(track.decoder.get(), &subtitle, &got, packet) < 0) {
        got = 0;
    }
    double end = start + (packet->duration > 0 ? double(packet->duration) * tb : 0.0);
    // A decoded display time beats the packet's duration, except for UINT32_MAX, which stands for
    // an unknown end. With neither, the end equals the start and the line is dropped below.
    if (got && subtitle.end_display_time > subtitle.start_display_time && subtitle.end_display_time != UINT32_MAX) {
        end = start + subtitle.end_display_time / 1000.0;
    }
    // For a section from 60 to 120 s placed at 30 s of the output, a line shown from 58 to 63 s is
    // cut to 60 to 63. It starts at 30000 ms and lasts 3000 ms.
    const double from = std::max(start, section.current.start);
    const double to = std::min(end, section.current.end);
    bool ok = true;
    if (to > from) {
        const int64_t outStart = llrint((from - section.current.start + section.base) * 1000.0);
        // At least one millisecond, since a sliver left by trimming could round to a length of
        // zero.
        const int64_t outLength = std::max<int64_t>(1, llrint((to - from) * 1000.0));
        // Neither encoder being set means that the track is copied. The bridge stands in only for
        // sources whose codec differs from the copied stream's.
        AVCodecContext* encoder = track.encoder ? track.encoder.get() : track.bridge.get();
        if (track.stream && !encoder) {
            packet->pts = packet->dts = av_rescale_q(outStart, {1, 1000}, track.stream->time_base);
            packet->duration = av_rescale_q(outLength, {1, 1000}, track.stream->time_base);
            packet->stream_index = track.stream->index;
            // The byte position refers to the input file and means nothing in the output.
            packet->pos = -1;
            ok = m_muxer.write(packet);
        }
        if (ok && got) {
            // From here on only the decoded subtitle is used, not the packet. Its pts carries the
            // whole start time in microseconds, so the display times count from zero and the end
            // is simply the length.
            subtitle.pts = av_rescale_q(outStart, {1, 1000}, AV_TIME_BASE_Q);
            subtitle.start_display_time = 0;
            subtitle.end_display_time = uint32_t(outLength);
            if (track.stream && encoder) {
                ok = encode(encoder, &subtitle, m_muxer.context(), track.stream, outStart, outLength);
            }
            if (ok && track.exported) {
                ok = encode(track.exportEncoder.get(), &subtitle, track.exported->context, track.exportStream, outStart,
                            outLength);
            }
        }
    }
    // Every path after decoding comes through here, failed writes included, so the decoded text is
    // freed once.
    if (got) {
        avsubtitle_free(&subtitle);
    }
    return ok;
}

bool TranscodeSubtitles::encode(AVCodecContext* encoder, const AVSubtitle* subtitle, AVFormatContext* output,
                                AVStream* stream, int64_t startMs, int64_t lengthMs)
{
    // One mebibyte, allocated with the first line and reused for all the following ones.
    if (m_buffer.empty()) {
        m_buffer.resize(1 << 20);
    }
    const int size = avcodec_encode_subtitle(encoder, m_buffer.data(), int(m_buffer.size()), subtitle);
    if (size <= 0) {
        return true; // nothing this encoder can say about it
    }
    Packet packet(av_packet_alloc());
    if (!packet || av_new_packet(packet.get(), size) < 0) {
        return m_run.fail(TranscodeRun::noMemory());
    }
    // The packet needs its own copy because the next line overwrites the shared buffer, while the
    // muxer may still hold this packet for interleaving.
    memcpy(packet->data, m_buffer.data(), size_t(size));
    packet->pts = packet->dts = av_rescale_q(startMs, {1, 1000}, stream->time_base);
    packet->duration = av_rescale_q(lengthMs, {1, 1000}, stream->time_base);
    packet->stream_index = stream->index;
    // The muxer takes over the packet's data, even when it fails, which leaves only the empty
    // packet to free.
    const int written = av_interleaved_write_frame(output, packet.get());
    return written >= 0 || m_run.fail(TranscodeRun::writeError(written));
}

// Completes every export while it still has its temporary name. A write error that surfaces only
// now fails the run before place() has moved anything.
bool TranscodeSubtitles::finish()
{
    for (auto& track : m_tracks) {
        if (!track->exported) {
            continue;
        }
        if (const int finished = track->exported->finish(); finished < 0) {
            return m_run.fail(TranscodeRun::writeError(finished));
        }
    }
    return true;
}

// Expects finish() to have succeeded, so that only complete files get their final names. The first
// export that cannot be moved stops the loop and leaves the later ones under their temporary
// names.
bool TranscodeSubtitles::place()
{
    for (auto& track : m_tracks) {
        if (!track->exported) {
            continue;
        }
        if (!placeExport(*track)) {
            return m_run.fail(QStringLiteral("The exported subtitles could not be moved to their place."));
        }
        // Set only after the move, so an export that did not reach its final name is not marked as
        // one to keep.
        track->exported->keep = true;
    }
    return true;
}
