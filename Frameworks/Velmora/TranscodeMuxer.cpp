/*
 * Builds one output container from a job and feeds it packets through libavformat. `create`
 * allocates the context, streams are added to it, and then side data, tags, chapters and artwork
 * go in, because `writeHeader` writes them out or fixes the layout they depend on. An attached
 * picture is prepared by `addArtwork` but travels as a packet, so its bytes wait in `m_artwork`
 * until the header is out. From then on `write` takes packets and `finish` closes the file. A step
 * that returns false has put its sentence in the run.
 */
#include "Velmora/TranscodeMuxer.h"

#include "Questrel/FFmpegHandles.h"
#include "Questrel/QVContainerTable.h"
#include "Questrel/TranscodeDecoder.h"
#include "Questrel/TranscodeSource.h"
#include "Velmora/TranscodeRun.h"

extern "C" {
#include <libavutil/spherical.h>
#include <libavutil/stereo3d.h>
}

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

using namespace QuestrelFF;

bool TranscodeMuxer::create()
{
    const ConvertJob& job = m_run.job;
    // An unknown muxer name gives null here. With no file name to guess from either, the
    // allocation below then fails, so both cases end in the same sentence.
    m_format = av_guess_format(job.muxer.toUtf8().constData(), nullptr, nullptr);
    if (avformat_alloc_output_context2(&m_output.context, m_format, nullptr, nullptr) < 0) {
        return m_run.fail(QStringLiteral("The output container \"%1\" is not available.").arg(job.muxer));
    }
    return true;
}

bool TranscodeMuxer::wantsGlobalHeader() const
{
    return m_format->flags & AVFMT_GLOBALHEADER;
}

// Does nothing without a video stream or for a degree value other than 360 and 180. Failing to
// allocate or attach the side data does not fail the run: the output then just lacks that mark.
void TranscodeMuxer::addVrSideData(AVStream* video)
{
    const ConvertJob& job = m_run.job;
    if (!video || (job.vrDegrees != 360 && job.vrDegrees != 180)) {
        return;
    }
    size_t size = 0;
    if (AVSphericalMapping* mapping = av_spherical_alloc(&size)) {
        mapping->projection = AV_SPHERICAL_EQUIRECTANGULAR;
        if (job.vrDegrees == 180) { // the left and right quarters of the sphere are not covered
            // The bounds are fractions of the full width in units of 1/2^32, so 0x3FFFFFFF is
            // about 0.25: a quarter off each side leaves 180 of the 360 degrees.
            mapping->bound_left = 0x3FFFFFFF;
            mapping->bound_right = 0x3FFFFFFF;
        }
        // The stream owns the buffer once this succeeds; after a failure it still has to be freed
        // here.
        if (av_stream_add_side_data(video, AV_PKT_DATA_SPHERICAL, reinterpret_cast<uint8_t*>(mapping), size) < 0) {
            av_free(mapping);
        }
    }
    if (job.vrStereo == 1 || job.vrStereo == 2) {
        if (AVStereo3D* stereo = av_stereo3d_alloc()) {
            stereo->type = job.vrStereo == 1 ? AV_STEREO3D_SIDEBYSIDE : AV_STEREO3D_TOPBOTTOM;
            if (av_stream_add_side_data(video, AV_PKT_DATA_STEREO3D, reinterpret_cast<uint8_t*>(stereo),
                                        sizeof(AVStereo3D)) < 0) {
                av_free(stereo);
            }
        }
    }
    // The muxer writes these boxes only at unofficial compliance.
    m_output.context->strict_std_compliance = FF_COMPLIANCE_UNOFFICIAL;
}

void TranscodeMuxer::addMetadataAndChapters(const std::vector<TranscodeSource>& sources,
                                            const std::vector<std::vector<ConvertJobSection>>& sections)
{
    const ConvertJob& job = m_run.job;
    AVFormatContext* output = m_output.context;
    // The container table says whether the format keeps tags; muxers it does not name keep
    // them unless they write bare streams.
    static const char* const kNoTags[] = {"adts", "h264", "hevc", "rawvideo", "data", "null", "yuv4mpegpipe"};
    const QVContainerEntry* entry = QVContainerTable::entryForFourCC(job.encodeParam.containerFourCC);
    // A table entry counts only when it names the job's own muxer. If the code is not in the
    // table, or its entry names another muxer, the list above decides.
    const bool takesTags = entry && job.muxer == QLatin1String(entry->muxer)
                               ? entry->tags
                               : std::none_of(std::begin(kNoTags), std::end(kNoTags),
                                              [&](const char* name) { return job.muxer == QLatin1String(name); });
    if (takesTags) {
        for (const auto& [key, value] : job.metadata) {
            if (!key.isEmpty() && !value.isEmpty()) {
                av_dict_set(&output->metadata, key.toUtf8().constData(), value.toUtf8().constData(), 0);
            }
        }
    }
    if (!job.writeChapters) {
        return;
    }
    // Chapters go in before the header: some muxers reserve their chapter track there.
    double base = 0.0;
    // libavutil's array helper counts in an int while the context's field is unsigned. The count
    // is therefore kept here and copied back after each addition, so the context frees exactly the
    // chapters it holds.
    int count = int(output->nb_chapters);
    // `base` is the output second where the current section begins and runs on across sources.
    // `sections` must have an entry for each source, in the same order.
    for (size_t i = 0; i < sources.size(); ++i) {
        const AVFormatContext* input = sources[i].context();
        const double startTime = double(sources[i].startTime()) / AV_TIME_BASE;
        for (const ConvertJobSection& section : sections[i]) {
            for (unsigned c = 0; c < input->nb_chapters; ++c) {
                const AVChapter* chapter = input->chapters[c];
                // Chapter times are timestamps of the file, while sections count from the source's
                // start, so the start time comes off first.
                const double start = double(chapter->start) * av_q2d(chapter->time_base) - startTime;
                const double end = double(chapter->end) * av_q2d(chapter->time_base) - startTime;
                // The chapter is cut to the section and moved to its place in the output. A
                // chapter from 10 to 30 s in a section from 20 to 50 s with `base` at 5 keeps 20
                // to 30 and is written as 5000 to 15000 ms. A chapter that spans two sections
                // gives an entry in each.
                const double from = std::max(start, section.start);
                const double to = std::min(end, section.end);
                // Without overlap the difference is negative; a piece under a millisecond could
                // round to nothing in the 1/1000 time base.
                if (to - from < 0.001) {
                    continue; // outside the kept stretch
                }
                auto* mapped = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
                if (!mapped) {
                    break; // the chapters so far are kept (and freed with the context)
                }
                mapped->id = count + 1;
                mapped->time_base = {1, 1000};
                mapped->start = llrint((from - section.start + base) * 1000.0);
                mapped->end = llrint((to - section.start + base) * 1000.0);
                av_dict_copy(&mapped->metadata, chapter->metadata, 0);
                // On failure the helper leaves the array as it was, so the new chapter is not in
                // it and must be freed here. The break ends just the chapter loop: `base` still
                // advances for the next section.
                if (av_dynarray_add_nofree(&output->chapters, &count, mapped) < 0) {
                    av_dict_free(&mapped->metadata);
                    av_free(mapped);
                    break;
                }
                output->nb_chapters = unsigned(count);
            }
            base += section.length();
        }
    }
    output->nb_chapters = unsigned(std::max(count, 0));
}

bool TranscodeMuxer::addArtwork()
{
    const ConvertJob& job = m_run.job;
    if (job.artworkPath.isEmpty()) {
        return true;
    }
    QFile file(job.artworkPath);
    if (!file.open(QIODevice::ReadOnly)) {
        return m_run.fail(QStringLiteral("The artwork picture could not be read."));
    }
    m_artwork = file.readAll();
    // The type comes from the leading bytes, not the file name, and is checked before the
    // container is looked at. A file of neither kind fails the run even where the picture would
    // have been dropped.
    const bool png = m_artwork.startsWith("\x89PNG");
    const bool jpeg = m_artwork.startsWith("\xFF\xD8");
    if (!png && !jpeg) {
        return m_run.fail(QStringLiteral("The artwork picture is neither a JPEG nor a PNG image."));
    }
    const QString muxer = job.muxer;
    const bool matroska = muxer == QLatin1String("matroska") || muxer == QLatin1String("webm");
    if (!matroska && muxer != QLatin1String("mp4") && muxer != QLatin1String("ipod") && muxer != QLatin1String("mov") &&
        muxer != QLatin1String("mp3") && muxer != QLatin1String("flac")) {
        m_artwork.clear(); // this container keeps no pictures
        return true;
    }
    AVStream* stream = avformat_new_stream(m_output.context, nullptr);
    if (!stream) {
        return m_run.fail(TranscodeRun::noMemory());
    }
    stream->codecpar->codec_id = png ? AV_CODEC_ID_PNG : AV_CODEC_ID_MJPEG;
    if (matroska) {
        stream->codecpar->codec_type = AVMEDIA_TYPE_ATTACHMENT;
        // The Matroska muxer takes an attachment's bytes from the extradata. libav wants zeroed
        // padding behind them, which the size set below leaves out. The buffer is freed with the
        // stream.
        stream->codecpar->extradata =
            static_cast<uint8_t*>(av_mallocz(size_t(m_artwork.size()) + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!stream->codecpar->extradata) {
            return m_run.fail(TranscodeRun::noMemory());
        }
        memcpy(stream->codecpar->extradata, m_artwork.constData(), size_t(m_artwork.size()));
        stream->codecpar->extradata_size = int(m_artwork.size());
        av_dict_set(&stream->metadata, "filename", png ? "cover.png" : "cover.jpg", 0);
        av_dict_set(&stream->metadata, "mimetype", png ? "image/png" : "image/jpeg", 0);
        m_artwork.clear(); // written with the header
        return true;
    }
    // Decoded just for its width and height; the file's own bytes are what gets stored.
    const Frame decoded = TranscodeDecoder::decodePicture(job.artworkPath);
    if (!decoded) {
        return m_run.fail(QStringLiteral("The artwork picture could not be read."));
    }
    stream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    stream->codecpar->width = decoded->width;
    stream->codecpar->height = decoded->height;
    stream->disposition = AV_DISPOSITION_ATTACHED_PIC;
    stream->time_base = {1, 90000};
    // Tells `writeHeader` to send the picture, so `m_artwork` must stay filled until then.
    m_artworkStream = stream;
    return true;
}

bool TranscodeMuxer::writeHeader()
{
    const ConvertJob& job = m_run.job;
    AVFormatContext* output = m_output.context;
    output->interrupt_callback.callback = &InterruptState::callback;
    output->interrupt_callback.opaque = &m_run.interrupt;
    if (!(m_format->flags & AVFMT_NOFILE)) {
        // The file system's time goes to a thread of its own, beside demuxing and muxing, except
        // for fast start: its second pass reads the file back while writing, so every write
        // must be done.
        m_output.writer = std::make_unique<TranscodeWriteBehind>(job.fastStart ? TranscodeWriteBehind::Mode::Direct
                                                                               : TranscodeWriteBehind::Mode::Queued);
        const int opened = m_output.writer->open(job.temporaryFile);
        output->pb = m_output.writer->context();
        if (opened < 0) {
            m_output.writer.reset();
            return m_run.fail(TranscodeRun::writeError(opened));
        }
        // Set only after the open succeeded, because the destructor removes the file this names.
        m_output.path = job.temporaryFile;
    }
    // The fast-start pass reopens the file by its name.
    output->url = av_strdup(QFile::encodeName(job.temporaryFile).constData());
    // An option the chosen muxer does not know is left in the dictionary by libavformat and does
    // not make the header fail.
    Dictionary options;
    if (job.fastStart) {
        options.set("movflags", "+faststart");
    }
    const int header = avformat_write_header(output, &options.dict);
    if (header < 0) {
        return m_run.fail(
            header == AVERROR(ENOSPC)
                ? TranscodeRun::writeError(header)
                : QStringLiteral("The output container refused these streams (%1).").arg(errorText(header)));
    }
    // The picture is the one packet of its stream. It goes ahead of all others because the MP3 and
    // FLAC muxers hold sound back until their pictures have come.
    if (m_artworkStream) {
        Packet packet(av_packet_alloc());
        if (!packet || av_new_packet(packet.get(), int(m_artwork.size())) < 0) {
            return m_run.fail(TranscodeRun::noMemory());
        }
        memcpy(packet->data, m_artwork.constData(), size_t(m_artwork.size()));
        packet->stream_index = m_artworkStream->index;
        packet->flags |= AV_PKT_FLAG_KEY;
        packet->pts = packet->dts = 0;
        if (!write(packet.get())) {
            return false;
        }
    }
    return true;
}

// The packet must carry its stream index and timestamps in that stream's time base. libavformat
// takes over its reference and may hold it until other streams catch up, so an error can concern
// an earlier packet, and a caller that needs the data afterwards must keep a reference of its own.
bool TranscodeMuxer::write(AVPacket* packet)
{
    const int written = av_interleaved_write_frame(m_output.context, packet);
    return written >= 0 || m_run.fail(TranscodeRun::writeError(written));
}

bool TranscodeMuxer::finish()
{
    if (const int finished = m_output.finish(); finished < 0) {
        return m_run.fail(TranscodeRun::writeError(finished));
    }
    return true;
}
