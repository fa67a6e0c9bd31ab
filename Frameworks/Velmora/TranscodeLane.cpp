/*
 * Carries one output stream from source packets to muxed packets: packets are decoded, filtered
 * and encoded, or copied with their timestamps moved to output time. A section runs through
 * startSection, take for its packets and endSection; endSource closes a source, and flush empties
 * the feeder and the encoder at the end of the output. Decoded, generated and replacement frames
 * meet in drainChain, encoded and copied packets in mux. m_nextPts and m_lastDts live across
 * sections and sources, which keeps output times rising. A false return means a failure or a
 * cancelled run, so the caller has to stop.
 */
#include "Velmora/TranscodeLane.h"

#include "Questrel/QVEditGraph.h"
#include "Questrel/TranscodeSource.h"
#include "Velmora/TranscodeBitmapSubtitles.h"
#include "Velmora/TranscodeMuxer.h"
#include "Velmora/TranscodeRun.h"
#include "Velmora/TranscodeSection.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/hwcontext.h>
#include <libavutil/samplefmt.h>
}

#include <algorithm>
#include <cmath>
#include <limits>

using namespace QuestrelFF;

namespace {

const double kResetSeconds = 0.25; // a chain's first output this far before its section start reset its time

QString layoutText(const AVChannelLayout& layout)
{
    return TranscodeFilterChain::layoutName(layout);
}

QString sampleFormatName(const AVCodecContext* encoder)
{
    return TranscodeFilterChain::sampleFormatName(encoder->sample_fmt);
}

QString editsFailed(int code)
{
    return QStringLiteral("The edits of this file could not be applied (%1).").arg(errorText(code));
}

// The subtitles filter times the events of a track of the file it renders by the packets' own
// times, which count from the file's start time, while the frames reach the chain counted from 0:
// shifting the frames around that step shows each line when its picture is shown.
QString shiftedForOwnSubtitles(const QString& chain, const QString& sourcePath, int64_t startTime)
{
    // The escaped path is part of the search text, so a subtitles step that renders another file
    // keeps its times. The colon means that the file name has to be followed by a further option.
    const QString step =
        QStringLiteral("subtitles=filename=") + QVEditGraph::escapeFilterValue(sourcePath) + QLatin1Char(':');
    if (startTime == 0) {
        return chain;
    }
    // Seconds divided by TB are ticks of whatever time base the step sees: a start time of 1400000
    // gives (1400000/1000000)/TB, a shift of 1.4 seconds.
    const QString shift = QStringLiteral("(%1/%2)/TB").arg(startTime).arg(AV_TIME_BASE);
    QString result = chain;
    for (qsizetype from = 0;;) {
        const qsizetype begin = result.indexOf(step, from);
        if (begin < 0) {
            return result;
        }
        // A match counts at the start of a step, which is the start of the text or the place after
        // a comma, a semicolon or a closing label bracket. Elsewhere it is part of another step's
        // value.
        if (begin > 0 && !QStringLiteral(",;]").contains(result.at(begin - 1))) {
            from = begin + 1;
            continue;
        }
        qsizetype end = begin;
        while (end < result.size() && !QStringLiteral(",;[").contains(result.at(end))) {
            end += result.at(end) == QLatin1Char('\\') ? 2 : 1; // escaped characters belong to the step
        }
        // A backslash as the last character makes the walk step one past the text.
        end = std::min(end, result.size());
        const QString before = QStringLiteral("setpts=PTS+") + shift + QLatin1Char(',');
        const QString after = QStringLiteral(",setpts=PTS-") + shift;
        // The later position goes first, because inserting at begin would move end.
        result.insert(end, after);
        result.insert(begin, before);
        // Searching on behind both insertions keeps the step just wrapped from being found again,
        // which would loop forever.
        from = end + before.size() + after.size();
    }
}

} // namespace

TranscodeLane::TranscodeLane(TranscodeRun& run, TranscodeMuxer& muxer, size_t position)
    : m_run(run), m_muxer(muxer), m_position(position)
{
}

// Has to succeed before packets are taken, since the other methods use these frames and the packet
// without a null check. A failure leaves no sentence in the run, so reporting it is up to the
// caller.
bool TranscodeLane::allocate()
{
    m_frame.reset(av_frame_alloc());
    m_filtered.reset(av_frame_alloc());
    m_hwFrame.reset(av_frame_alloc());
    m_feederFrame.reset(av_frame_alloc());
    m_encoded.reset(av_packet_alloc());
    return m_frame && m_filtered && m_hwFrame && m_feederFrame && m_encoded;
}

bool TranscodeLane::finished(const TranscodeSection& section) const
{
    if (replacement || inputIndex < 0) {
        return true; // generated: pumped, not read
    }
    const TranscodeLaneSection& state = section.lanes[m_position];
    if (video && !state.heldFrames.empty()) {
        return false; // reading on brings the subtitles of the held pictures
    }
    // A chain can end before its input does, and packets read after that would be decoded for
    // nothing.
    return state.inputDone || state.chain.atEnd();
}

bool TranscodeLane::startSection(TranscodeSection& section)
{
    // The replacement sound has one chain over the whole output, drained through drainWhole, so a
    // section has nothing to build for it.
    if (replacement) {
        return true;
    }
    decoder.flush();
    // A decoded lane builds its chain at its first frame instead, because buildChain needs that
    // frame's format.
    return inputIndex >= 0 || copy || buildGenerated(section.lanes[m_position], section.current.length());
}

bool TranscodeLane::take(TranscodeSection& section, AVPacket* packet)
{
    return copy ? copyPacket(section, packet) : decode(section, packet);
}

// The order matters: draining the decoder can still add held pictures, releasing those feeds the
// chain, and the chain may be closed after its last frame has gone in.
bool TranscodeLane::endSection(TranscodeSection& section)
{
    if (replacement || copy || inputIndex < 0) {
        return true;
    }
    TranscodeLaneSection& state = section.lanes[m_position];
    if (!state.inputDone && !state.chain.atEnd() && !decode(section, nullptr)) {
        return false;
    }
    if (video && !releaseHeldFrames(section, true)) {
        return false;
    }
    // The null packet above put the decoder into draining, and an FFmpeg decoder takes no further
    // packets after that until it is flushed.
    decoder.flush();
    if (!state.chain.isBuilt()) {
        // No frame at all in this stretch: black or silence keeps the streams in step.
        if (!buildGenerated(state, section.current.length())) {
            return false;
        }
    } else if (!state.chain.isClosed()) {
        // The end's time lets the frame-rate filter give the last frame its full length.
        state.chain.close(std::min(state.pushedEnd, state.sectionEnd));
    }
    return drain(section, std::numeric_limits<double>::max());
}

void TranscodeLane::endSource()
{
    // m_lastDts stays as it is: the next source's first copied packet is compared with it to
    // choose the new shift.
    decoder.close();
    m_shiftChosen = false;
}

bool TranscodeLane::flush()
{
    // The feeder goes first, as its last samples still have to reach the encoder, which takes no
    // frames once encode(nullptr) has begun to drain it. A copied lane has no encoder and is done
    // at once.
    if (m_feeder.isBuilt() && !feedAudio(nullptr)) {
        return false;
    }
    return !encoder || encode(nullptr);
}

bool TranscodeLane::buildGenerated(TranscodeLaneSection& state, double seconds)
{
    // The chain is built to the encoder's own size, rate and format, so its frames can follow or
    // precede decoded ones in the same encoder.
    QString error;
    bool built = false;
    AVCodecContext* context = encoder.get();
    if (video) {
        built = state.chain.buildBlack(context->width, context->height, rate, seconds, pixelFormat, &error);
    } else {
        built = state.chain.buildSilence(seconds, sampleFormatName(context), context->sample_rate,
                                         layoutText(context->ch_layout), 0, &error);
    }
    return built || m_run.fail(error);
}

// Samples per frame the encoder insists on, or 0 when it takes any number. An AAC encoder with a
// frame_size of 1024 gives 1024; a PCM encoder gives 0, and feedAudio then skips the feeder.
int TranscodeLane::fixedFrameSize() const
{
    const AVCodecContext* context = encoder.get();
    return context->frame_size > 0 && !(context->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE)
               ? context->frame_size
               : 0;
}

bool TranscodeLane::decode(TranscodeSection& section, const AVPacket* packet)
{
    TranscodeLaneSection& state = section.lanes[m_position];
    if (!decoder.send(packet)) {
        return true; // a damaged packet is skipped as players do
    }
    const AVStream* input = section.source.stream(inputIndex);
    // Section times become ticks of the input stream: with a time base of 1/90000, a section from
    // 2.0 to 5.0 seconds runs from 180000 to 450000.
    const int64_t endTicks = llrint(section.current.end / av_q2d(input->time_base));
    const int64_t startTicks = llrint(section.current.start / av_q2d(input->time_base));
    for (;;) {
        if (decoder.receive(m_frame.get()) < 0) {
            return true; // EAGAIN, the end, or a frame the decoder gave up on
        }
        const int64_t pts = m_frame->pts; // from the file's first timestamp
        // The loop goes on after the end is reached, dropping what comes, so the decoder is
        // emptied and can take its next packet.
        if (state.inputDone || pts >= endTicks) {
            state.inputDone = true; // past the section: the rest is not needed
            av_frame_unref(m_frame.get());
            continue;
        }
        // Without a stored duration it is one picture at the input's rate, or the samples of the
        // frame: at 1/90000, a 25 fps picture lasts 3600 ticks and 1024 samples at 48000 Hz last
        // 1920.
        int64_t duration = m_frame->pkt_duration;
        if (duration <= 0) {
            AVRational inputRate = av_guess_frame_rate(nullptr, const_cast<AVStream*>(input), nullptr);
            if (inputRate.num <= 0 || inputRate.den <= 0) {
                inputRate = rate; // no rate known: the output's
            }
            duration = video ? av_rescale_q(1, av_inv_q(inputRate), input->time_base)
                       : m_frame->sample_rate > 0
                           ? av_rescale_q(m_frame->nb_samples, {1, m_frame->sample_rate}, input->time_base)
                           : 0;
            // With a duration of 0, a frame exactly at the section's start would pass for one that
            // ends before it and be dropped.
            duration = std::max<int64_t>(duration, 1);
        }
        // A frame reaching over the start is kept. For a start of 180000 and 3600 ticks a frame,
        // the one at 176400 ends at 180000 and is dropped, the one at 178200 stays.
        if (pts + duration <= startTicks) { // before the section (the seek lands on an earlier key frame)
            av_frame_unref(m_frame.get());
            continue;
        }
        // endSection closes the chain at this time or at the section's end, whichever is earlier.
        state.pushedEnd = std::max(state.pushedEnd, pts + std::max<int64_t>(duration, 1));
        state.sectionEnd = endTicks;
        if (!state.chain.isBuilt() && !buildChain(section, input)) {
            av_frame_unref(m_frame.get());
            return false;
        }
        if (video && state.chain.hasSubtitleCanvas()) {
            if (!holdForSubtitles(section, input)) {
                return false;
            }
            continue;
        }
        const int pushed = state.chain.push(m_frame.get());
        av_frame_unref(m_frame.get());
        if (!drainAfterPush(section, pushed)) {
            return false;
        }
    }
}

// After a frame went into the chain: its failure, else what the chain gives, encoded.
bool TranscodeLane::drainAfterPush(TranscodeSection& section, int pushed)
{
    // AVERROR_EOF means that the chain wants no more input, which is no failure; what it still
    // holds is drained below.
    if (pushed < 0 && pushed != AVERROR_EOF) {
        return m_run.fail(editsFailed(pushed));
    }
    if (!drain(section, std::numeric_limits<double>::max())) {
        return false;
    }
    TranscodeLaneSection& state = section.lanes[m_position];
    // Held pictures have no use once the chain has ended, and finished would go on asking for
    // packets while the list is not empty.
    if (state.chain.atEnd()) {
        state.inputDone = true;
        state.heldFrames.clear();
    }
    return true;
}

bool TranscodeLane::buildChain(TranscodeSection& section, const AVStream* input)
{
    TranscodeLaneSection& state = section.lanes[m_position];
    QString error;
    const AVCodecContext* context = encoder.get();
    bool built = false;
    if (video) {
        const AVRational inputRate = av_guess_frame_rate(nullptr, const_cast<AVStream*>(input), nullptr);
        // The shift is in the file's start time, so the filter text has to be made anew for each
        // source.
        const QString filter =
            shiftedForOwnSubtitles(section.current.videoFilter, section.source.path(), section.source.startTime());
        built =
            state.chain.buildVideo(m_frame.get(), input->time_base, inputRate, filter, section.overlays, context->width,
                                   context->height, rate, pixelFormat, &error, section.burnIn->isActive());
    } else {
        // The 0 leaves the frame size open. Cutting to the encoder's size is left to m_feeder,
        // which can join samples of two sections in one frame.
        built = state.chain.buildAudio(m_frame.get(), input->time_base, section.current.audioFilter,
                                       sampleFormatName(context), context->sample_rate, layoutText(context->ch_layout),
                                       0, &error);
    }
    return built || m_run.fail(error);
}

// The decoded picture in m_frame (taken from it) waits until its subtitles have been read.
bool TranscodeLane::holdForSubtitles(TranscodeSection& section, const AVStream* input)
{
    TranscodeLaneSection& state = section.lanes[m_position];
    Frame held(av_frame_alloc());
    if (!held) {
        av_frame_unref(m_frame.get());
        return m_run.fail(TranscodeRun::noMemory());
    }
    // Moving the reference leaves m_frame empty for the decoder's next picture without copying any
    // pixels.
    av_frame_move_ref(held.get(), m_frame.get());
    state.heldFrames.push_back(std::move(held));
    state.heldStream = input;
    return releaseHeldFrames(section, false);
}

bool TranscodeLane::releaseHeldFrames(TranscodeSection& section, bool all)
{
    TranscodeLaneSection& state = section.lanes[m_position];
    while (!state.heldFrames.empty()) {
        AVFrame* frame = state.heldFrames.front().get();
        const double at = double(frame->pts) * av_q2d(state.heldStream->time_base);
        // The picture waits until the demuxer is subtitleLead seconds past it: at 10.0 with a lead
        // of 2.0, it goes on once 12.0 has been read. The held pictures are in decoder output
        // order, so the first that must wait ends the loop.
        if (!all && at + section.subtitleLead > section.burnIn->readSeconds()) {
            return true;
        }
        const AVFrame* canvas = section.burnIn->canvasAt(at, frame->width, frame->height);
        if (!canvas) {
            return m_run.fail(TranscodeRun::noMemory());
        }
        // The canvas carries the picture's own timestamp and goes in first, so the chain has the
        // matching subtitles when the picture arrives.
        int pushed = state.chain.pushSubtitle(canvas, frame->pts);
        if (pushed >= 0) {
            pushed = state.chain.push(frame);
        }
        // Popped before drainAfterPush, which may clear the list; `frame` is not valid from here
        // on.
        state.heldFrames.pop_front();
        if (!drainAfterPush(section, pushed)) {
            return false;
        }
    }
    return true;
}

bool TranscodeLane::drain(TranscodeSection& section, double until)
{
    return drainChain(section.lanes[m_position], section.base, section.current.length(), section.current.start, until);
}

bool TranscodeLane::drainWhole(TranscodeLaneSection& whole, double until)
{
    // The zeros place the chain at output time 0; drainChain sets no end for a replacement lane,
    // so the length is not used.
    return drainChain(whole, 0.0, 0.0, 0.0, until);
}

// Frames out of the chain, rebased to output time and encoded. The replacement sound's chain
// runs from output time 0 to the end; any other from `base` for `length` seconds of source time
// from `start`.
bool TranscodeLane::drainChain(TranscodeLaneSection& state, double base, double length, double start, double until)
{
    TranscodeFilterChain& chain = state.chain;
    if (!chain.isBuilt()) {
        return true;
    }
    const AVRational sinkBase = chain.sinkTimeBase();
    AVCodecContext* context = encoder.get();
    const AVRational encoderBase = context->time_base;
    // The section's range in encoder ticks, end excluded: base 10 and length 5 at 1/25 give 250 to
    // 375, so the last picture allowed is 374.
    const int64_t first = llrint(base / av_q2d(encoderBase));
    const int64_t last =
        replacement ? std::numeric_limits<int64_t>::max() : llrint((base + length) / av_q2d(encoderBase));
    // `fed` grows with each frame handed on, which lets the caller stop this lane at `until` and
    // advance the others.
    while (fed < until) {
        const int pulled = chain.pull(m_filtered.get());
        if (pulled == AVERROR(EAGAIN) || pulled == AVERROR_EOF) {
            return true;
        }
        if (pulled < 0) {
            return m_run.fail(editsFailed(pulled));
        }
        AVFrame* frame = m_filtered.get();
        // A negative origin means not yet decided. The chain's first frame settles it for the
        // whole section.
        if (state.origin < 0.0) {
            // Chains fed from a source keep source time; generated and replacement ones start
            // at 0, and so does a chain that reset its timestamps itself.
            const double at = double(frame->pts) * av_q2d(sinkBase);
            // For a start of 60, a first frame at 59.98 still counts as source time and gives
            // origin 60; a first frame at 0.0 shows a reset and gives origin 0.
            const bool fromZero = replacement || chain.isGenerated() || (start > 0.0 && at < start - kResetSeconds);
            state.origin = fromZero ? 0.0 : start;
        }
        // With base 10 and origin 60 the shift is -50 seconds, or -1250 ticks at 1/25: a frame at
        // 61 seconds moves from 1525 to 275, which is output second 11.
        const int64_t shift = llrint((base - state.origin) / av_q2d(encoderBase));
        int64_t pts = av_rescale_q(frame->pts, sinkBase, encoderBase) + shift;
        bool keep = pts < last;
        if (video) {
            // For video m_nextPts is the last pts used, so a picture that rounds to the same tick
            // as the one before is dropped; the encoder needs rising times.
            keep = keep && pts >= first && (m_nextPts == AV_NOPTS_VALUE || pts > m_nextPts);
        } else {
            // Samples are added to ticks here, which holds as long as the sound encoder's time
            // base is one over its sample rate.
            const int64_t end = pts + frame->nb_samples;
            keep = keep && end > first;
            if (keep && end > last) {
                // With `last` at 48000, a frame of 1024 samples at 47500 is cut to 500.
                frame->nb_samples = int(last - pts); // the section ends inside this frame
            }
            if (m_nextPts != AV_NOPTS_VALUE && pts < m_nextPts) {
                pts = m_nextPts; // an overlap of rounding: the sound stays continuous
            }
        }
        if (!keep) {
            av_frame_unref(frame);
            continue;
        }
        frame->pts = pts;
        // The decoder left the source's picture type here, and some encoders would take it as an
        // order to code the same type.
        frame->pict_type = AV_PICTURE_TYPE_NONE;
        // The silence goes in before the frame, and fillGap moves m_nextPts up to the frame's pts.
        if (!video && m_nextPts != AV_NOPTS_VALUE && pts > m_nextPts && !fillGap(pts - m_nextPts)) {
            return false;
        }
        m_nextPts = video ? pts : pts + frame->nb_samples;
        // The end of what was handed over: one tick is one picture, because the video encoder's
        // time base is the inverse of its rate.
        fed = double(video ? pts + 1 : m_nextPts) * av_q2d(encoderBase);
        bool ok = true;
        if (context->hw_frames_ctx) {
            av_frame_unref(m_hwFrame.get());
            // The chain gives pictures in system memory, so each is uploaded to a surface of the
            // encoder's pool. The upload moves pixels alone; the pts comes with the copied
            // properties.
            ok = av_hwframe_get_buffer(context->hw_frames_ctx, m_hwFrame.get(), 0) >= 0 &&
                 av_hwframe_transfer_data(m_hwFrame.get(), frame, 0) >= 0 &&
                 av_frame_copy_props(m_hwFrame.get(), frame) >= 0;
            ok = ok ? encode(m_hwFrame.get()) : m_run.fail(QStringLiteral("The picture could not be uploaded."));
            av_frame_unref(m_hwFrame.get());
        } else {
            ok = video ? encode(frame) : feedAudio(frame);
        }
        av_frame_unref(frame);
        if (!ok) {
            return false;
        }
    }
    return true;
}

// Encoders of a fixed frame size take whole frames until the very end, also across sections,
// so sound goes through one more small graph that cuts it into frames of that size.
bool TranscodeLane::feedAudio(AVFrame* frame)
{
    const int frameSize = fixedFrameSize();
    // The null frame of flush does not get here, since flush calls this method just when the
    // feeder has been built.
    if (frameSize == 0) {
        return encode(frame);
    }
    AVCodecContext* context = encoder.get();
    // Built from the first sound frame, so that frame must not be null. The feeder then stays for
    // the whole output.
    if (!m_feeder.isBuilt()) {
        QString error;
        if (!m_feeder.buildAudio(frame, context->time_base, {}, sampleFormatName(context), context->sample_rate,
                                 layoutText(context->ch_layout), frameSize, &error)) {
            return m_run.fail(error);
        }
    }
    const QString unprepared = QStringLiteral("The sound could not be prepared for its encoder.");
    // Samples short of a full frame wait in the feeder: 48000 samples make 46 frames of 1024 and
    // leave 896 for the next section. Closing it releases the last short frame.
    if (frame ? m_feeder.push(frame) < 0 : m_feeder.close(m_nextPts) < 0) {
        return m_run.fail(unprepared);
    }
    for (;;) {
        const int pulled = m_feeder.pull(m_feederFrame.get());
        if (pulled < 0) {
            // Wanting input and having ended are both the normal way out.
            return pulled == AVERROR(EAGAIN) || pulled == AVERROR_EOF || m_run.fail(unprepared);
        }
        const bool ok = encode(m_feederFrame.get());
        av_frame_unref(m_feederFrame.get());
        if (!ok) {
            return false;
        }
    }
}

// Silence for a hole in the sound, so what follows stays in step with the picture.
bool TranscodeLane::fillGap(int64_t samples)
{
    AVCodecContext* context = encoder.get();
    // At 48000 Hz the limit is 2880000 samples. m_nextPts is left alone here, and drainChain then
    // sets it from the frame that follows.
    if (samples > int64_t(context->sample_rate) * 60) {
        return true; // not a hole but a broken timestamp: left to the muxer
    }
    Frame silence(av_frame_alloc());
    if (!silence) {
        return m_run.fail(TranscodeRun::noMemory());
    }
    silence->format = context->sample_fmt;
    silence->sample_rate = context->sample_rate;
    silence->nb_samples = int(samples);
    if (av_channel_layout_copy(&silence->ch_layout, &context->ch_layout) < 0 ||
        av_frame_get_buffer(silence.get(), 0) < 0) {
        return m_run.fail(TranscodeRun::noMemory());
    }
    // A new frame buffer has undefined contents, and silence in unsigned sample formats is not
    // zero.
    av_samples_set_silence(silence->extended_data, 0, silence->nb_samples, context->ch_layout.nb_channels,
                           context->sample_fmt);
    silence->pts = m_nextPts;
    // If the next sample was due at 48000 and the frame came at 52800, 4800 samples of silence are
    // fed and m_nextPts becomes 52800.
    m_nextPts += samples;
    return feedAudio(silence.get());
}

bool TranscodeLane::copyPacket(TranscodeSection& section, AVPacket* packet)
{
    const AVStream* input = section.source.stream(inputIndex);
    const AVRational from = input->time_base;
    const AVRational to = stream->time_base;
    // Copied packets still count from the file's own first timestamp, unlike decoded frames, so
    // the start time is taken off here.
    const int64_t startTicks = av_rescale_q(section.source.startTime(), AV_TIME_BASE_Q, from);
    const int64_t reference = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
    // With neither timestamp the packet has no place in the output and is dropped without failing
    // the run.
    if (reference == AV_NOPTS_VALUE) {
        return true;
    }
    if (packet->pts != AV_NOPTS_VALUE && double(packet->pts - startTicks) * av_q2d(from) >= section.current.end) {
        section.lanes[m_position].inputDone = true;
        return true;
    }
    // Moves source time to output time: base 10 and a section start of 60 give -50 seconds in
    // ticks of the output stream.
    const int64_t offset = llrint((section.base - section.current.start) / av_q2d(to));
    av_packet_rescale_ts(packet, from, to);
    const int64_t start = av_rescale_q(startTicks, from, to);
    if (packet->pts != AV_NOPTS_VALUE) {
        packet->pts += offset - start;
    }
    if (packet->dts != AV_NOPTS_VALUE) {
        packet->dts += offset - start;
    }
    if (!m_shiftChosen) { // a merged source starts after what the previous one wrote
        m_shiftChosen = true;
        const int64_t dts = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
        // If the last dts written was 900 and this source begins at 880, the shift is 21 and its
        // first packet gets 901. The source's later packets move by the same amount, which keeps
        // their spacing.
        m_copyShift = m_lastDts != AV_NOPTS_VALUE && dts <= m_lastDts ? m_lastDts + 1 - dts : 0;
    }
    if (packet->pts != AV_NOPTS_VALUE) {
        packet->pts += m_copyShift;
    }
    if (packet->dts != AV_NOPTS_VALUE) {
        packet->dts += m_copyShift;
        // Muxers expect rising dts values and no pts below its dts, so a packet that falls back is
        // moved up by both rules.
        if (m_lastDts != AV_NOPTS_VALUE && packet->dts <= m_lastDts) {
            packet->dts = m_lastDts + 1;
            if (packet->pts != AV_NOPTS_VALUE && packet->pts < packet->dts) {
                packet->pts = packet->dts;
            }
        }
        m_lastDts = packet->dts;
    }
    // The byte position belongs to the source file and means nothing in the output.
    packet->pos = -1;
    fed = double((packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts) + packet->duration) * av_q2d(to);
    return mux(packet);
}

bool TranscodeLane::encode(const AVFrame* frame)
{
    AVCodecContext* context = encoder.get();
    // A null frame starts the encoder's draining. One frame may give no packet or several, as
    // encoders hold frames back, hence the loop below.
    const int sent = avcodec_send_frame(context, frame);
    if (sent < 0 && sent != AVERROR_EOF) {
        return m_run.fail(QStringLiteral("The %1 encoder failed (%2).")
                              .arg(QString::fromUtf8(context->codec->name), errorText(sent)));
    }
    for (;;) {
        const int received = avcodec_receive_packet(context, m_encoded.get());
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) {
            return true;
        }
        if (received < 0) {
            return m_run.fail(QStringLiteral("The %1 encoder failed (%2).")
                                  .arg(QString::fromUtf8(context->codec->name), errorText(received)));
        }
        // The stream's time base can differ from the encoder's, since a muxer may choose its own
        // when it writes the header.
        av_packet_rescale_ts(m_encoded.get(), context->time_base, stream->time_base);
        if (!mux(m_encoded.get())) {
            return false;
        }
    }
}

bool TranscodeLane::mux(AVPacket* packet)
{
    // A cancelled run stops at the next packet; false comes back without a sentence, so it has to
    // be told from a failure by the flag.
    if (m_run.control.cancelled) {
        av_packet_unref(packet);
        return false;
    }
    packet->stream_index = stream->index;
    // Read before the write, because the muxer empties the packet.
    const int64_t at = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    if (at != AV_NOPTS_VALUE) {
        // Packets arrive in dts order, so with reordered pictures a later packet can have an
        // earlier pts; the maximum keeps progress from running back.
        written = std::max(written, double(at + packet->duration) * av_q2d(stream->time_base));
    }
    if (!m_muxer.write(packet)) {
        return false;
    }
    if (muxed) {
        muxed();
    }
    return true;
}
