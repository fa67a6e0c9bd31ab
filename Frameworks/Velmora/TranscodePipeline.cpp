/*
 * Runs a whole conversion on the calling thread, from checking the job to keeping the finished
 * file. Sources are read one after another, section by section, and each packet is offered to the
 * burn-in, the subtitles and then the lanes, which feed the muxer. `base`, the output second where
 * a section starts, ties them together: it grows by what each section really yielded. Lanes
 * without an input stream and the replacement sound are pumped along behind the packets. A step
 * that returns false ends the run, and since the output is marked as kept at the very end, an
 * unfinished file is removed.
 */
#include "Velmora/TranscodePipeline.h"

#include "Questrel/FFmpegHandles.h"
#include "Questrel/TranscodeDecoder.h"
#include "Questrel/TranscodeDvdInput.h"
#include "Questrel/TranscodeSource.h"
#include "Velmora/ConvertJobCheck.h"
#include "Velmora/TranscodeBitmapSubtitles.h"
#include "Velmora/TranscodeControl.h"
#include "Velmora/TranscodeLane.h"
#include "Velmora/TranscodeLaneSetup.h"
#include "Velmora/TranscodeMuxer.h"
#include "Velmora/TranscodeReplacementSound.h"
#include "Velmora/TranscodeRun.h"
#include "Velmora/TranscodeSection.h"
#include "Velmora/TranscodeSubtitles.h"

#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

using namespace QuestrelFF;

namespace {

const double kPumpLeadSeconds = 0.5; // generated streams run this far ahead of the decoded ones

// The scheduler of one run: it opens the sources, has the lanes, subtitles and output made, then
// reads each source section by section and hands every packet to the stages that take its
// stream. What a section needs lives in its TranscodeSection, made and dropped here.
class Scheduler {
public:
    Scheduler(const ConvertJob& job, TranscodeControl& control, const TranscodePipeline::Callbacks& callbacks)
        : m_run(job, control), m_callbacks(callbacks)
    {
    }

    // The steps run in order and the first false stops them. Cancelling is tested before the
    // error, so a step that broke off because of it is not reported as a failure. The general
    // sentence covers a step that returned false without leaving one. `error` must not be null
    // here.
    TranscodePipeline::Result go(QString* error)
    {
        if (check() && openSources() && setUpOutput() && convert()) {
            return TranscodePipeline::Result::Succeeded;
        }
        if (m_run.control.cancelled) {
            return TranscodePipeline::Result::Cancelled;
        }
        *error = m_run.failed() ? m_run.error : QStringLiteral("The conversion failed.");
        return TranscodePipeline::Result::Failed;
    }

private:
    // Everything that can be refused without touching a file.
    bool check()
    {
        const QString why = ConvertJobCheck::refusal(m_run.job);
        return why.isEmpty() || m_run.fail(why);
    }

    bool openSources()
    {
        m_sources.reserve(m_run.job.sources.size()); // stages keep references to the sources
        for (const ConvertJobSource& job : m_run.job.sources) {
            // The source is put in the list before it is opened, so it is opened at its final
            // address.
            m_sources.emplace_back();
            QString error;
            const TranscodeSource::Request request{job.path,   job.dvdTitle,      job.chapterStarts,
                                                   job.length, job.videoStreamId, job.audioStreamIds};
            if (!m_sources.back().open(request, &m_run.interrupt, &error)) {
                return m_run.fail(error);
            }
        }
        // Sections in output order; a source without any is converted whole.
        for (size_t i = 0; i < m_sources.size(); ++i) {
            // A copy, because a source without sections gets one added: a 90 s file becomes the
            // single section 0 to 90. That is why an unknown length is an error here, while a
            // source with sections of its own does not need it.
            std::vector<ConvertJobSection> sections = m_run.job.sources[i].sections;
            if (sections.empty()) {
                const double length = m_sources[i].length();
                if (length <= 0.0) {
                    return m_run.fail(
                        QStringLiteral("The length of \"%1\" is not known.").arg(m_sources[i].fileName()));
                }
                sections.push_back({0.0, length, {}, {}});
            }
            for (const ConvertJobSection& section : sections) {
                m_totalLength += section.length();
            }
            m_sections.push_back(std::move(sections));
        }
        return m_replacement.open();
    }

    bool setUpOutput()
    {
        // The context must exist before lanes and subtitles can add streams to it, and
        // `writeHeader` has to come last, since no stream can be added after the header.
        if (!m_muxer.create() ||
            !m_laneSetup.make(m_replacement.isOpen() ? m_replacement.stream() : nullptr, m_callbacks.accelerated,
                              &m_lanes) ||
            !m_subtitles.add()) {
            return false;
        }
        TranscodeLane* video = videoLane();
        m_muxer.addVrSideData(video ? video->stream : nullptr);
        m_muxer.addMetadataAndChapters(m_sources, m_sections);
        return m_muxer.addArtwork() && m_muxer.writeHeader();
    }

    // Null for an output without a picture, which callers must expect.
    TranscodeLane* videoLane() const
    {
        for (const auto& lane : m_lanes) {
            if (lane->video) {
                return lane.get();
            }
        }
        return nullptr;
    }

    TranscodeLane* replacementLane() const
    {
        TranscodeLane* found = nullptr;
        for (const auto& lane : m_lanes) {
            if (lane->replacement) {
                found = lane.get();
            }
        }
        return found;
    }

    bool convert()
    {
        m_packet.reset(av_packet_alloc());
        if (!m_packet) {
            return m_run.fail(TranscodeRun::noMemory());
        }
        for (auto& lane : m_lanes) {
            if (!lane->allocate()) {
                return m_run.fail(TranscodeRun::noMemory());
            }
            // Progress follows what a lane reports as muxed, not what was read. The lambda holds
            // `this`, which works because the lanes are members and go with the scheduler.
            lane->muxed = [this] { reportProgress(); };
        }
        if (m_callbacks.converting) {
            m_callbacks.converting();
        }
        double base = 0.0;
        for (size_t i = 0; i < m_sources.size(); ++i) {
            // `reportProgress` reads these two, so they must be set before the source's first
            // packet is handled.
            m_sourceBase = base;
            m_sourceTotal = 0.0;
            for (const ConvertJobSection& section : m_sections[i]) {
                m_sourceTotal += section.length();
            }
            if (!m_subtitles.openDecoders(i) || !openDecoders(i)) { // the second decides what the demuxer skips
                return false;
            }
            for (const ConvertJobSection& wanted : m_sections[i]) {
                // The section gets its own copy of the range to shorten, so the planned list stays
                // as it was.
                TranscodeSection section(m_sources[i], i, wanted, base, m_lanes.size());
                if (!runSection(section)) {
                    return false;
                }
                // The length is read after the run, when `endAtData` may have cut it. If 60 s were
                // wanted and the data gave 52.5, the next section starts 52.5 s further on and no
                // gap is left.
                base += section.current.length();
            }
            for (auto& lane : m_lanes) {
                if (lane->replacement) {
                    continue;
                }
                // Tested after the source's last section, so a single section without a frame does
                // not fail the run. A lane that was given no packets passes too, as when the
                // source has no such stream.
                if (lane->decoder.isOpen() && lane->decoder.packetsIn() > 0 && lane->decoder.framesOut() == 0) {
                    // Black or silence in its place would pass for a conversion.
                    return m_run.fail(QStringLiteral("The %1 of \"%2\" could not be decoded.")
                                          .arg(lane->video ? QStringLiteral("video") : QStringLiteral("sound"),
                                               m_sources[i].fileName()));
                }
                lane->endSource();
            }
            if (m_callbacks.fileDone && i + 1 < m_sources.size()) { // the last one once the file is complete
                m_callbacks.fileDone(int(i));
            }
        }
        // Everything still missing from the replacement sound must go in before the lanes are
        // flushed below.
        if (!pumpReplacement(std::numeric_limits<double>::max())) {
            return false;
        }
        for (auto& lane : m_lanes) {
            if (!lane->flush()) {
                return false;
            }
        }
        // Cancelling is tested again afterwards because writing the trailer and closing can take
        // long. Returning false here leaves `keep` unset, so even a completed file is removed.
        if (m_run.control.cancelled || !m_muxer.finish() || m_run.control.cancelled) {
            return false;
        }
        if (m_callbacks.fileDone) {
            m_callbacks.fileDone(int(m_sources.size()) - 1);
        }
        // Only a complete run puts the exported subtitles in place.
        if (!m_subtitles.finish() || !m_subtitles.place()) {
            return false;
        }
        // Last on purpose: after any earlier return the output file is removed when the muxer is
        // destroyed.
        m_muxer.keep();
        return true;
    }

    // The decoders of source `sourceIndex`, and which of its streams the demuxer skips.
    bool openDecoders(size_t sourceIndex)
    {
        // Runs once per source, before its first section, because the stream indexes differ from
        // file to file.
        TranscodeSource& source = m_sources[sourceIndex];
        m_burnIn.setSource(source.context(), m_run.job.sources[sourceIndex].burnSubtitleStreamId, source.startTime(),
                           TranscodeDvdInput::subtitlePalette(source.disc()));
        size_t track = 0;
        for (auto& lane : m_lanes) {
            if (lane->replacement) {
                continue;
            }
            const std::vector<int>& audio = source.audioIndexes();
            // Sound lanes are matched to the source's sound streams by order. With a video lane
            // and two sound lanes, a source with video stream 0 and the single sound stream 1
            // gives 0, 1 and -1. The -1 marks a lane whose content is generated for this source.
            // The replacement lane is skipped above and so does not use up a track.
            lane->inputIndex = lane->video ? source.videoIndex() : (track < audio.size() ? audio[track] : -1);
            if (!lane->video) {
                ++track;
            }
            if (lane->inputIndex < 0 || lane->copy) {
                continue;
            }
            const AVStream* stream = source.stream(lane->inputIndex);
            const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
            if (!codec) {
                return m_run.fail(
                    QStringLiteral("The %1 codec of \"%2\" cannot be decoded.")
                        .arg(lane->video ? QStringLiteral("video") : QStringLiteral("sound"), source.fileName()));
            }
            QString error;
            if (!lane->decoder.open(codec, stream, source.startTime(), &error)) {
                return m_run.fail(error);
            }
        }
        // Streams nobody reads are skipped by the demuxer.
        AVFormatContext* context = source.context();
        for (unsigned i = 0; i < context->nb_streams; ++i) {
            // Subtitle and burn-in streams count as read although no lane has them as its input,
            // so both must know their streams before this loop.
            const bool used =
                std::any_of(m_lanes.begin(), m_lanes.end(),
                            [&](const auto& lane) { return !lane->replacement && lane->inputIndex == int(i); }) ||
                m_subtitles.uses(int(i)) || m_burnIn.uses(int(i));
            context->streams[i]->discard = used ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
        }
        return true;
    }

    // The decoded overlay pictures of a source, made once.
    bool overlaysFor(const ConvertJobSource& job, std::vector<TranscodeFilterChain::Overlay>* overlays)
    {
        // Pictures are cached by path for the whole run, so a watermark shared by several sources
        // or sections is decoded once. The overlays get bare pointers to the frames, which
        // `m_pictures` keeps alive; a growing list moves the handles, not the frames.
        for (const ConvertJobOverlay& overlay : job.overlays) {
            auto found = std::find_if(m_pictures.begin(), m_pictures.end(),
                                      [&](const auto& entry) { return entry.first == overlay.imagePath; });
            if (found == m_pictures.end()) {
                Frame picture = TranscodeDecoder::decodePicture(overlay.imagePath);
                if (!picture) {
                    return m_run.fail(QStringLiteral("The watermark picture \"%1\" could not be read.")
                                          .arg(QFileInfo(overlay.imagePath).fileName()));
                }
                m_pictures.emplace_back(overlay.imagePath, std::move(picture));
                // Adding an entry can invalidate the iterator, so it is taken anew.
                found = m_pictures.end() - 1;
            }
            overlays->push_back({found->second.get(), overlay.x, overlay.y});
        }
        return true;
    }

    // Converts one section; its length shrinks where the source's data ends before it.
    bool runSection(TranscodeSection& section)
    {
        TranscodeSource& source = section.source;
        QString error;
        // Seeking and resetting the burn-in come first, so nothing of the previous section is
        // mixed in when the lanes start below.
        if (!source.seekTo(section.current.start, &section.reading, &error)) {
            return m_run.fail(error);
        }
        m_burnIn.restart();
        section.burnIn = &m_burnIn;
        section.subtitleLead = TranscodeDvdInput::subtitleLeadSeconds(source.context());
        if (!overlaysFor(m_run.job.sources[section.sourceIndex], &section.overlays) ||
            !m_subtitles.readExternal(section, m_packet.get())) {
            return false;
        }
        for (auto& lane : m_lanes) {
            if (!lane->startSection(section)) {
                return false;
            }
        }
        TranscodeLane* video = videoLane();
        for (;;) {
            // Tested before every read. A false leaves no sentence, and `go` then decides between
            // cancelled and failed.
            if (!m_run.control.waitWhilePaused()) {
                return false;
            }
            // Reading stops as soon as every lane has what it needs, without going on to the end
            // of the file.
            if (std::all_of(m_lanes.begin(), m_lanes.end(),
                            [&](const auto& lane) { return lane->finished(section); })) {
                break;
            }
            const TranscodeSource::Read read = source.read(section.reading, m_packet.get(), &error);
            if (read == TranscodeSource::Read::Failed) {
                // A read can fail without a sentence; then none is recorded, and a cancelled run
                // is still reported as such.
                return error.isEmpty() ? false : m_run.fail(error);
            }
            if (read == TranscodeSource::Read::End) {
                endAtData(section);
                break;
            }
            // A copied packet goes to the muxer, which empties it: later lanes must not take it.
            const int index = m_packet->stream_index;
            // The burn-in sees the packet first. Video frames held back get their chance right
            // after it, and before the video lane can take a newer packet, which keeps the
            // pictures in order.
            m_burnIn.take(m_packet.get());
            bool ok = !video || section.lanes[video->position()].heldFrames.empty() ||
                      video->releaseHeldFrames(section, false);
            // Ahead of the lanes, because a lane that copies would leave the packet empty.
            ok = ok && m_subtitles.take(section, m_packet.get());
            for (auto& lane : m_lanes) {
                // `data` is null once a lane has passed the packet to the muxer, which ends the
                // offering. Lanes that decode leave it in place for others.
                if (ok && !lane->replacement && lane->inputIndex == index && m_packet->data &&
                    !lane->finished(section)) {
                    ok = lane->take(section, m_packet.get());
                }
            }
            // Needed for packets that nobody took over; on one already emptied it does nothing.
            av_packet_unref(m_packet.get());
            if (!ok || !pumpGenerated(section)) {
                return false;
            }
        }
        // The rest of what the decoders hold, then each chain to its end; then the generated ones.
        for (auto& lane : m_lanes) {
            // Every lane is ended before the loop below drains the generated ones without a limit.
            // Draining those first would put far more into the muxer than the other streams could
            // match.
            if (!lane->endSection(section)) {
                return false;
            }
        }
        for (auto& lane : m_lanes) {
            if (!lane->replacement && !lane->copy && lane->inputIndex < 0 &&
                !lane->drain(section, std::numeric_limits<double>::max())) {
                return false;
            }
        }
        // Brings the replacement sound up to the section's end, taken after any shortening by
        // `endAtData`.
        return pumpReplacement(section.base + section.current.length());
    }

    // The section ends where the source's data does, when the file was cut short.
    void endAtData(TranscodeSection& section)
    {
        std::vector<int> streams;
        for (const auto& lane : m_lanes) {
            if (!lane->replacement && lane->inputIndex >= 0) {
                streams.push_back(lane->inputIndex);
            }
        }
        // The end is worked out from the streams the lanes read. For a section from 10 to 70 s
        // whose data stops at 52, 18 s are lost: the section becomes 10 to 52 and both totals drop
        // by 18, so progress and the replacement sound fit the shorter output. The callback gets
        // the end in the source's seconds, not the output's.
        const double end = section.source.dataEnd(section.reading, section.current.start, section.current.end, streams);
        const double lost = section.current.end - end;
        section.current.end = end;
        m_totalLength -= lost;
        m_sourceTotal -= lost;
        if (lost > 0.0 && m_callbacks.cutShort) {
            m_callbacks.cutShort(int(section.sourceIndex), end);
        }
    }

    // Generated streams follow the decoded ones so the muxer never holds much.
    bool pumpGenerated(TranscodeSection& section)
    {
        // The limit is the slowest lane that has an input, copied ones included, plus the lead.
        // With lanes fed up to 12.0 and 11.4 s, generated streams may run to 11.9.
        double until = std::numeric_limits<double>::max();
        bool any = false;
        for (const auto& lane : m_lanes) {
            if (!lane->replacement && lane->inputIndex >= 0) {
                until = std::min(until, lane->fed);
                any = true;
            }
        }
        // With no such lane there is nothing to follow; `runSection` fills the generated lanes
        // when the section ends.
        if (!any) {
            return true;
        }
        until += kPumpLeadSeconds;
        for (auto& lane : m_lanes) {
            if (!lane->replacement && lane->inputIndex < 0 && !lane->copy && !lane->drain(section, until)) {
                return false;
            }
        }
        return pumpReplacement(until);
    }

    // The replacement sound runs from 0 over the whole output, padded with silence.
    bool pumpReplacement(double until)
    {
        TranscodeLane* lane = replacementLane();
        // No replacement lane counts as success, so callers need not ask whether there is one.
        return !lane || m_replacement.pump(*lane, until, m_totalLength);
    }

    void reportProgress()
    {
        if (!m_callbacks.progress) {
            return;
        }
        double done = std::numeric_limits<double>::max();
        for (const auto& lane : m_lanes) { // the slowest stream says how far the output is
            done = std::min(done, lane->written);
        }
        // Counted within the current source: with sources of 60 and 40 s and the slowest lane at
        // 75, this reports 15 of 40. Clamping covers the start of a source, when lanes may still
        // be writing the end of the one before and the difference is negative.
        m_callbacks.progress(std::clamp(done - m_sourceBase, 0.0, m_sourceTotal), m_sourceTotal);
    }

    // The order of these members matters. The run and the sources come before the members that
    // hold references to them, and destruction goes backwards, so the lanes are gone before the
    // lane setup with its hardware device, the muxer and the sources.
    TranscodeRun m_run;
    // A reference, so the caller's callbacks must outlive the scheduler.
    const TranscodePipeline::Callbacks& m_callbacks;
    std::vector<TranscodeSource> m_sources;
    std::vector<std::vector<ConvertJobSection>> m_sections;
    TranscodeReplacementSound m_replacement{m_run};
    // Sum of all section lengths, lowered by `endAtData`; the replacement sound is pumped against
    // it.
    double m_totalLength = 0.0;
    TranscodeMuxer m_muxer{m_run};
    TranscodeLaneSetup m_laneSetup{m_run, m_muxer, m_sources};
    std::vector<std::unique_ptr<TranscodeLane>> m_lanes;
    TranscodeSubtitles m_subtitles{m_run, m_muxer, m_sources};
    std::vector<std::pair<QString, Frame>> m_pictures;
    TranscodeBitmapSubtitles m_burnIn; // the current source's bitmap subtitles to burn in
    double m_sourceBase = 0.0;         // output seconds where the current source starts
    double m_sourceTotal = 0.0;        // its length
    Packet m_packet;                   // reused for every packet read
};

} // namespace

TranscodePipeline::Result TranscodePipeline::run(const ConvertJob& job, TranscodeControl& control,
                                                 const Callbacks& callbacks, QString* error)
{
    Scheduler scheduler(job, control, callbacks);
    // A local string lets `go` write its sentence without asking whether the caller wants one. On
    // success or cancelling the caller's string is set to empty.
    QString sentence;
    const Result result = scheduler.go(&sentence);
    if (error) {
        *error = sentence;
    }
    return result;
}
