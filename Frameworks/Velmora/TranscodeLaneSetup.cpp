/*
 * Decides which streams the output gets and makes one lane for each, with its muxer stream and,
 * unless packets are copied, an opened encoder. make handles video first and then the sound
 * tracks; a part is copied when all job sources ask for it and their streams agree, else it is
 * encoded. For H.264 and HEVC a VAAPI encoder can be tried before the named software one. Failures
 * come back as null or false with a sentence in the run, except a hardware refusal, which stays
 * silent so that the software encoder gets its turn.
 */
#include "Velmora/TranscodeLaneSetup.h"

#include "Basterra/IM_Logger.h"

#include "Questrel/TranscodeSource.h"
#include "Velmora/TranscodeLane.h"
#include "Velmora/TranscodeMuxer.h"
#include "Velmora/TranscodeRun.h"
#include "Velmora/VelmoraEncoders.h"

extern "C" {
#include <libavutil/hwcontext.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace QuestrelFF;

namespace {

AVRational snappedRate(double rate)
{
    static const AVRational kNtsc[] = {{24000, 1001}, {30000, 1001}, {60000, 1001}};
    for (const AVRational& ntsc : kNtsc) {
        if (std::fabs(rate - av_q2d(ntsc)) < 0.005) {
            return ntsc;
        }
    }
    return av_d2q(rate, 100000);
}

// The encoder's buffer properties, which the MPEG muxers write into the stream headers.
bool copyEncoderSideData(AVStream* stream, const AVCodecContext* encoder)
{
    for (int i = 0; i < encoder->nb_coded_side_data; ++i) {
        const AVPacketSideData& side = encoder->coded_side_data[i];
        // The new block belongs to the stream, so the bytes are copied and do not depend on how
        // long the encoder lives.
        uint8_t* data = av_stream_new_side_data(stream, side.type, side.size);
        if (!data) {
            return false;
        }
        memcpy(data, side.data, side.size);
    }
    return true;
}

} // namespace

TranscodeLaneSetup::TranscodeLaneSetup(TranscodeRun& run, TranscodeMuxer& muxer,
                                       const std::vector<TranscodeSource>& sources)
    : m_run(run), m_muxer(muxer), m_sources(sources)
{
}

bool TranscodeLaneSetup::make(const AVStream* replacement, const std::function<void(bool)>& accelerated,
                              std::vector<std::unique_ptr<TranscodeLane>>* lanes)
{
    const ConvertJob& job = m_run.job;
    // A copy request implies the part, also when no encoder is named for it.
    const bool wantVideo = (!job.videoEncoder.isEmpty() || allSources(true)) && firstStream(true);
    if (wantVideo) {
        const AVStream* first = firstStream(true);
        // The lane's position is the list's size before it is added, so it equals its index there;
        // the lane uses it to find its state in a section. Asking for a copy is not enough: if the
        // sources disagree, the stream is encoded, which needs an encoder name.
        auto lane = allSources(true) && copyable(first, true, 0) ? addCopiedStream(first, true, lanes->size())
                                                                 : addVideoEncoder(first, accelerated, lanes->size());
        if (!lane) {
            return false;
        }
        lanes->push_back(std::move(lane));
    }
    // Replacement sound rules out copying, so it needs a named encoder; without one no sound lane
    // is made.
    if (!job.audioEncoder.isEmpty() || (allSources(false) && !replacement)) {
        size_t tracks = 0;
        for (const TranscodeSource& source : m_sources) {
            // The source with the most tracks sets the number of lanes: sources with 1 and 3
            // tracks give 3. With no tracks at all, the loop below makes none, even if an encoder
            // is named.
            tracks = std::max(tracks, source.audioIndexes().size());
        }
        if (replacement) {
            tracks = 1;
        }
        for (size_t track = 0; track < tracks; ++track) {
            // Not null here, since the track number is below the largest count and so at least one
            // source has that track.
            const AVStream* first = replacement ? replacement : firstStream(false, track);
            auto lane = !replacement && allSources(false) && copyable(first, false, track)
                            ? addCopiedStream(first, false, lanes->size())
                            : addAudioEncoder(first, lanes->size());
            if (!lane) {
                return false;
            }
            // Set before the lane is used, as drainChain and the section methods treat a
            // replacement lane differently.
            lane->replacement = replacement != nullptr;
            if (const AVDictionaryEntry* language = av_dict_get(first->metadata, "language", nullptr, 0)) {
                av_dict_set(&lane->stream->metadata, "language", language->value, 0);
            }
            lanes->push_back(std::move(lane));
        }
    }
    // Reached without a lane when, for example, the sources have only sound and no sound is asked
    // for.
    return !lanes->empty() || m_run.fail(QStringLiteral("The source files have no stream the output format can take."));
}

// First stream of that kind among the sources (output defaults are taken from it).
const AVStream* TranscodeLaneSetup::firstStream(bool video, size_t track) const
{
    // Sources are searched in job order, and one without the stream is passed over. Null means
    // that no source has it, which make uses to leave video out.
    for (const TranscodeSource& source : m_sources) {
        if (video && source.videoIndex() >= 0) {
            return source.stream(source.videoIndex());
        }
        if (!video && track < source.audioIndexes().size()) {
            return source.stream(source.audioIndexes()[track]);
        }
    }
    return nullptr;
}

bool TranscodeLaneSetup::allSources(bool video) const
{
    const std::vector<ConvertJobSource>& sources = m_run.job.sources;
    return std::all_of(sources.begin(), sources.end(),
                       [video](const ConvertJobSource& source) { return video ? source.copyVideo : source.copyAudio; });
}

// Streams copied from several sources must agree, or the output would be broken.
bool TranscodeLaneSetup::copyable(const AVStream* first, bool video, size_t track) const
{
    if (!first) {
        return false;
    }
    for (const TranscodeSource& source : m_sources) {
        const std::vector<int>& audio = source.audioIndexes();
        const int index = video ? source.videoIndex() : (track < audio.size() ? audio[track] : -1);
        // A source without the stream rules out copying: the hole would have to be filled with
        // black or silence, and a copied lane has no encoder to make it.
        if (index < 0) {
            return false;
        }
        const AVCodecParameters* a = first->codecpar;
        const AVCodecParameters* b = source.stream(index)->codecpar;
        // The output header describes a copied stream once, so its setup has to fit the packets of
        // each source. The extradata holds such setup, for instance H.264 parameter sets, and is
        // compared byte by byte.
        if (a->codec_id != b->codec_id || a->width != b->width || a->height != b->height ||
            a->sample_rate != b->sample_rate || a->ch_layout.nb_channels != b->ch_layout.nb_channels ||
            a->extradata_size != b->extradata_size ||
            (a->extradata_size > 0 && memcmp(a->extradata, b->extradata, size_t(a->extradata_size)) != 0)) {
            return false;
        }
    }
    return true;
}

std::unique_ptr<TranscodeLane> TranscodeLaneSetup::addCopiedStream(const AVStream* input, bool video, size_t position)
{
    // Zero is a clear no. A negative answer means that the format cannot tell, and the copy goes
    // ahead.
    if (avformat_query_codec(m_muxer.format(), input->codecpar->codec_id, FF_COMPLIANCE_NORMAL) == 0) {
        m_run.fail(QStringLiteral("The %1 codec %2 of the source cannot be copied into a %3 file.")
                       .arg(video ? QStringLiteral("video") : QStringLiteral("sound"),
                            QString::fromUtf8(avcodec_get_name(input->codecpar->codec_id)), m_run.job.muxer));
        return nullptr;
    }
    auto lane = std::make_unique<TranscodeLane>(m_run, m_muxer, position);
    lane->video = video;
    lane->copy = true;
    // The stream belongs to the muxer's context and stays there if a later step fails.
    lane->stream = avformat_new_stream(m_muxer.context(), nullptr);
    if (!lane->stream || avcodec_parameters_copy(lane->stream->codecpar, input->codecpar) < 0) {
        m_run.fail(TranscodeRun::noMemory());
        return nullptr;
    }
    // Tags differ between containers, and the source's may not be valid in this one; 0 lets the
    // muxer pick its own.
    lane->stream->codecpar->codec_tag = 0;
    // A wish rather than a setting: the muxer may change it with the header, so copyPacket reads
    // it again for each packet.
    lane->stream->time_base = input->time_base;
    lane->stream->sample_aspect_ratio = input->sample_aspect_ratio;
    IM_Logger::share().logInfo("stream copy: the %s (%s) goes into the output as the source has it",
                               video ? "video" : "sound", avcodec_get_name(input->codecpar->codec_id));
    return lane;
}

// A picture of woven fields that is not deinterlaced is coded as fields, in the source's order,
// so players still know to deinterlace it.
void TranscodeLaneSetup::keepFields(AVCodecContext* encoder, const AVCodec* codec) const
{
    // The first source speaks for the whole output, as one encoder has one field order.
    const TranscodeSource& source = m_sources.front();
    if (!m_run.job.keepFields || source.videoIndex() < 0 ||
        (codec->id != AV_CODEC_ID_H264 && codec->id != AV_CODEC_ID_MPEG2VIDEO)) {
        return;
    }
    const AVFieldOrder order = source.stream(source.videoIndex())->codecpar->field_order;
    if (order == AV_FIELD_UNKNOWN || order == AV_FIELD_PROGRESSIVE) {
        return;
    }
    // These have to be set before the encoder is opened, which is why openVideoEncoder calls this
    // method first.
    encoder->flags |= AV_CODEC_FLAG_INTERLACED_DCT | AV_CODEC_FLAG_INTERLACED_ME;
    // The four orders fold into two: TT and TB become TT, BB and BT become BB.
    encoder->field_order = order == AV_FIELD_TT || order == AV_FIELD_TB ? AV_FIELD_TT : AV_FIELD_BB;
}

// Null on any failure; a sentence only where a second try cannot help (a hardware encoder's
// refusal leaves none, so the software one is tried).
std::unique_ptr<TranscodeLane> TranscodeLaneSetup::openVideoEncoder(const AVCodec* codec, int width, int height,
                                                                    AVRational rate, bool hardware, size_t position)
{
    const ConvertJob& job = m_run.job;
    CodecContext encoder(avcodec_alloc_context3(codec));
    if (!encoder) {
        m_run.fail(TranscodeRun::noMemory());
        return nullptr;
    }
    encoder->width = width;
    encoder->height = height;
    encoder->framerate = rate;
    // One tick is one picture. The lane relies on this when it drops repeated pictures and counts
    // the seconds fed.
    encoder->time_base = av_inv_q(rate);
    encoder->sample_aspect_ratio = {1, 1};
    if (m_muxer.wantsGlobalHeader()) {
        // Some containers keep the codec's headers in the file header instead of in the packets,
        // and the encoder has to know this before it is opened.
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    Dictionary options;
    VelmoraEncoders::prepareVideo(encoder.get(), codec, job.encodeParam.video, job.pixelFormat, job.threads,
                                  &options.dict);
    keepFields(encoder.get(), codec);
    if (hardware) {
        // The pool of surfaces the lane uploads to. Its NV12 layout must match the pixel format
        // addVideoEncoder gives the hardware lane, and m_hwDevice has to be set before this point.
        BufferRef frames(av_hwframe_ctx_alloc(m_hwDevice.get()));
        if (!frames) {
            return nullptr;
        }
        auto* framesContext = reinterpret_cast<AVHWFramesContext*>(frames->data);
        framesContext->format = AV_PIX_FMT_VAAPI;
        framesContext->sw_format = AV_PIX_FMT_NV12;
        framesContext->width = width;
        framesContext->height = height;
        framesContext->initial_pool_size = 20;
        if (av_hwframe_ctx_init(frames.get()) < 0) {
            return nullptr;
        }
        encoder->pix_fmt = AV_PIX_FMT_VAAPI;
        // The encoder gets its own reference, and the lane uploads its pictures when it finds this
        // field set.
        encoder->hw_frames_ctx = av_buffer_ref(frames.get());
        m_hwFrames = std::move(frames);
    }
    const int opened = avcodec_open2(encoder.get(), codec, &options.dict);
    if (opened < 0) {
        // No sentence here: addVideoEncoder reads a failed run as a reason not to try the software
        // encoder.
        if (hardware) {
            m_hwFrames.reset();
            return nullptr;
        }
        m_run.fail(QStringLiteral("The %1 encoder refused the output settings (%2).")
                       .arg(QString::fromUtf8(codec->name), errorText(opened)));
        return nullptr;
    }
    auto lane = std::make_unique<TranscodeLane>(m_run, m_muxer, position);
    lane->video = true;
    // The encoder may have moved the rate to one its codec takes (MPEG-1 and 2).
    lane->rate = encoder->framerate.num > 0 && encoder->framerate.den > 0 ? encoder->framerate : rate;
    // Added after the encoder has opened, so a refused hardware encoder leaves no stray stream in
    // the output before the second try.
    lane->stream = avformat_new_stream(m_muxer.context(), nullptr);
    // Copied after opening, because the encoder fills in its extradata and side data then.
    if (!lane->stream || avcodec_parameters_from_context(lane->stream->codecpar, encoder.get()) < 0 ||
        !copyEncoderSideData(lane->stream, encoder.get())) {
        m_run.fail(TranscodeRun::noMemory());
        return nullptr;
    }
    if (job.videoCodecTag.size() == 4) { // else the encoder's own (ProRes names its profile)
        const QByteArray tag = job.videoCodecTag.toLatin1();
        // Has to follow the parameter copy above, which would overwrite the tag.
        lane->stream->codecpar->codec_tag = MKTAG(tag[0], tag[1], tag[2], tag[3]);
    }
    lane->stream->time_base = encoder->time_base;
    lane->stream->avg_frame_rate = lane->rate;
    lane->encoder = std::move(encoder);
    return lane;
}

// The encoder the job names for a part ("video" or "sound"); null after a failure sentence.
const AVCodec* TranscodeLaneSetup::namedEncoder(const QString& name, const QString& part)
{
    // An empty name gets this far when copying was asked for but the streams did not allow it,
    // hence the wording.
    if (name.isEmpty()) {
        m_run.fail(QStringLiteral("The %1 of these sources cannot be copied into one file, and no %1 encoder is set.")
                       .arg(part));
        return nullptr;
    }
    const AVCodec* codec = avcodec_find_encoder_by_name(name.toUtf8().constData());
    if (!codec) {
        m_run.fail(QStringLiteral("The %1 encoder \"%2\" is not available.").arg(part, name));
    }
    return codec;
}

std::unique_ptr<TranscodeLane> TranscodeLaneSetup::addVideoEncoder(const AVStream* first,
                                                                   const std::function<void(bool)>& accelerated,
                                                                   size_t position)
{
    const ConvertJob& job = m_run.job;
    // Needed for hardware encoding too: the named encoder's codec decides which VAAPI encoder is
    // tried.
    const AVCodec* codec = namedEncoder(job.videoEncoder, QStringLiteral("video"));
    if (!codec) {
        return nullptr;
    }
    const tagVideoEncParam& video = job.encodeParam.video;
    // A size that is not set is taken from the first source stream, each side on its own.
    int width = video.width > 0 ? video.width : first->codecpar->width;
    int height = video.height > 0 ? video.height : first->codecpar->height;
    // Odd sizes go up by one, 1919 to 1920, and an unknown size of 0 ends as 2.
    width = std::max(2, width + (width & 1)); // 4:2:0 pictures need even sizes
    height = std::max(2, height + (height & 1));
    AVRational rate = video.frameRate > 0.0
                          ? snappedRate(video.frameRate)
                          : av_guess_frame_rate(m_sources.front().context(), const_cast<AVStream*>(first), nullptr);
    // Neither the job nor the stream gave a usable rate, and the time base made from it must not
    // be zero.
    if (rate.num <= 0 || rate.den <= 0) {
        rate = {25, 1};
    }
    std::unique_ptr<TranscodeLane> lane;
    if (job.accelerate && (codec->id == AV_CODEC_ID_H264 || codec->id == AV_CODEC_ID_HEVC)) {
        const char* name = codec->id == AV_CODEC_ID_H264 ? "h264_vaapi" : "hevc_vaapi";
        AVBufferRef* device = nullptr;
        const AVCodec* hwCodec = avcodec_find_encoder_by_name(name);
        if (hwCodec && av_hwdevice_ctx_create(&device, AV_HWDEVICE_TYPE_VAAPI, nullptr, nullptr, 0) >= 0) {
            // m_hwDevice takes over the reference, and openVideoEncoder builds its surface pool
            // from it.
            m_hwDevice.reset(device);
            lane = openVideoEncoder(hwCodec, width, height, rate, true, position);
            if (!lane) {
                m_hwDevice.reset(); // any refusal: the software encoder does the work
                if (m_run.failed()) {
                    return nullptr; // out of memory, maybe with a stream added: no second try
                }
            }
        }
    }
    if (accelerated) {
        // Also told false when acceleration was not asked for or the codec has no hardware path.
        // An early return above skips the call.
        accelerated(lane != nullptr);
    }
    if (lane) {
        // The chain has to deliver the layout of the upload; the encoder's own pix_fmt names the
        // hardware surface instead.
        lane->pixelFormat = QStringLiteral("nv12");
        return lane;
    }
    lane = openVideoEncoder(codec, width, height, rate, false, position);
    if (lane) {
        // Read from the opened encoder, so the chain delivers the format really in use rather than
        // the one the job named.
        lane->pixelFormat = QString::fromLatin1(av_get_pix_fmt_name(lane->encoder->pix_fmt));
    }
    return lane;
}

std::unique_ptr<TranscodeLane> TranscodeLaneSetup::addAudioEncoder(const AVStream* first, size_t position)
{
    const ConvertJob& job = m_run.job;
    const AVCodec* codec = namedEncoder(job.audioEncoder, QStringLiteral("sound"));
    if (!codec) {
        return nullptr;
    }
    CodecContext encoder(avcodec_alloc_context3(codec));
    if (!encoder) {
        m_run.fail(TranscodeRun::noMemory());
        return nullptr;
    }
    if (m_muxer.wantsGlobalHeader()) {
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    Dictionary options;
    // Rate and channel count come from the source or replacement stream and are 0 without one.
    const int rate = first ? first->codecpar->sample_rate : 0;
    const int channels = first ? first->codecpar->ch_layout.nb_channels : 0;
    VelmoraEncoders::prepareAudio(encoder.get(), codec, job.encodeParam.audio, rate, channels, &options.dict);
    // Comes after prepareAudio, so a thread count in the job wins; 0 leaves what is set.
    if (job.threads > 0) {
        encoder->thread_count = job.threads;
    }
    const int opened = avcodec_open2(encoder.get(), codec, &options.dict);
    if (opened < 0) {
        m_run.fail(QStringLiteral("The %1 encoder refused the output settings (%2).")
                       .arg(QString::fromUtf8(codec->name), errorText(opened)));
        return nullptr;
    }
    auto lane = std::make_unique<TranscodeLane>(m_run, m_muxer, position);
    lane->stream = avformat_new_stream(m_muxer.context(), nullptr);
    if (!lane->stream || avcodec_parameters_from_context(lane->stream->codecpar, encoder.get()) < 0 ||
        !copyEncoderSideData(lane->stream, encoder.get())) {
        m_run.fail(TranscodeRun::noMemory());
        return nullptr;
    }
    // The encoder's time base is the first choice for the stream, but encode still rescales each
    // packet in case the muxer picks another.
    lane->stream->time_base = encoder->time_base;
    // Moved last, since the steps above still read from it. The lane's `video` and `copy` keep
    // their default of false, which marks it as encoded sound.
    lane->encoder = std::move(encoder);
    return lane;
}
