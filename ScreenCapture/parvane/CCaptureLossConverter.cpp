/*
 * Copies selected streams of a media file into a new container on a worker thread, without
 * re-encoding. The thread opens the input, creates one output stream per selected input stream,
 * copies packets, writes the trailer, appends the filtered event block and closes the file. The
 * selection table decides what is kept; the stream map, rebuilt for each run, links input to
 * output indexes for both the packets and the event block. Paths, selection and callback are
 * unguarded members the thread reads, so they have to be set before Start, while pause and cancel
 * use atomics and an event.
 */
#include "parvane/CCaptureLossConverter.h"

#include "ComSupport/CHandle.h"
#include "ComSupport/SyncEvent.h"
#include "Scribbal/QVLogEx.h"
#include "Scribbal/WideText.h"
#include "braidel/SideFile.h"
#include "braidel/SkipAppendix.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

namespace {

// How long a paused copy sleeps before it looks again.
constexpr unsigned int kPauseWaitMs = 50;
// FFmpeg counts this option in microseconds, so the value allows 64 seconds of the input to be
// analyzed.
constexpr char kAnalyzeDuration[] = "64000000";
// The unit of the muxer's video stamps: such streams keep it, and a real base rate of 300/1.
constexpr int kStampTimeBaseDen = 10000000;
// The output formats the event block is carried into.
constexpr const char* kBlockFormats[] = {"QuickTime / MOV", "MP4 (MPEG-4 Part 14)", "application/mp4"};
constexpr char kSideSuffix[] = ".exf";

std::wstring errorText(int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return Scribbal::Utf8ToWide(text);
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

// What one run owns. It lives on the stack of svc, so an early return releases both contexts.
// Freeing the output context does not close its file: the AVIO handle has to be closed separately
// before that.
struct CCaptureLossConverter::Conversion {
    CHandle<AVFormatContext, avformat_close_input> input;
    CHandle<AVFormatContext, avformat_free_context> output;
    // True only when the output path did not exist before this run; a failed header may delete the
    // file only then.
    bool fileCreated = false;
    int64_t inputSize = 0;
    // The highest percentage reported so far. Starting at 0 means a progress of 0 is not reported.
    long lastProgress = 0;
};

CCaptureLossConverter::CCaptureLossConverter(IUnknown* outer) : CUnknown(outer)
{
    // -1 marks an input stream that has no output stream.
    std::fill(std::begin(m_streamMap), std::end(m_streamMap), -1);
}

CCaptureLossConverter::~CCaptureLossConverter()
{
    Cancel();
}

scombase::CUnknown* CCaptureLossConverter::CreateInstance(IUnknown* outer, int* result)
{
    return scombase::CreateComponent<CCaptureLossConverter>(outer, result);
}

HRESULT CCaptureLossConverter::NonDelegatingQueryInterface(const _GUID& iid, void** out)
{
    if (out && iid == uuidof_class<ICaptureLossConverter>::get_guid()) {
        return scombase::GetInterface(static_cast<ICaptureLossConverter*>(this), out);
    }
    return CUnknown::NonDelegatingQueryInterface(iid, out);
}

HRESULT CCaptureLossConverter::Init()
{
    return S_OK;
}

HRESULT CCaptureLossConverter::StorePath(const wchar_t* path, std::wstring& wide, std::string& utf8,
                                         const wchar_t* what)
{
    // Cleared before the check, so a refused path also discards the earlier one. OpenInput and
    // OpenOutput test this wide string for emptiness to see whether a path was set.
    wide.clear();
    if (!Scribbal::CapturePathToUtf8(path, kMaxPathCharacters, utf8)) {
        QVLogEx(L"[CCaptureLossConverter]%ls path refused: null, or longer than %d characters or %d bytes", what,
                int(kMaxPathCharacters), int(Scribbal::kMaxPathBytes));
        return E_FAIL;
    }
    wide = path;
    return S_OK;
}

HRESULT CCaptureLossConverter::SetInputFile(wchar_t* path)
{
    return StorePath(path, m_inputPath, m_inputUtf8, L"Input");
}

HRESULT CCaptureLossConverter::SetOutputFile(wchar_t* path)
{
    return StorePath(path, m_outputPath, m_outputUtf8, L"Output");
}

HRESULT CCaptureLossConverter::SelectStream(int index)
{
    if (index < 0 || index >= int(kCptfTableEntries)) {
        return S_FALSE;
    }
    // No method here clears an entry, so selections add up across calls and runs.
    m_selected[index] = 1;
    return S_OK;
}

HRESULT CCaptureLossConverter::SetCallback(void* user, Callback callback)
{
    m_callbackUser = user;
    m_callback = callback;
    return S_OK;
}

HRESULT CCaptureLossConverter::Start()
{
    QVLogEx(L"[CCaptureLossConverter]Start Convert");
    const int32_t state = State();
    if (state == 1 || state == 2) {
        return E_FAIL;
    }
    // A thread that ended on its own is joined before the next starts.
    Wait(INFINITE);
    // Reset after the join and before the new thread exists, so a cancel aimed at the previous run
    // cannot mark this one as cancelled. The pause flag is left alone: a converter paused before
    // Start waits in the copy loop until Resume.
    m_cancelled.store(false);
    m_wakeEvent.reset();
    return BaseThread::Start() ? S_OK : E_FAIL;
}

HRESULT CCaptureLossConverter::Cancel()
{
    // The flag is set before the thread is told to stop, so that svc finds it when it picks the
    // final report. Setting the event ends a pause wait at once, and the join means the file is
    // closed when this returns.
    m_cancelled.store(true);
    Abort();
    m_wakeEvent.set();
    Wait(INFINITE);
    return S_OK;
}

HRESULT CCaptureLossConverter::Pause()
{
    // Takes effect in the copy loop before the next packet is read; a packet already in hand is
    // still written.
    m_paused.store(true);
    return S_OK;
}

HRESULT CCaptureLossConverter::Resume()
{
    m_paused.store(false);
    m_wakeEvent.set();
    return S_OK;
}

// The callback's return value is ignored, so it cannot be used to stop a run.
void CCaptureLossConverter::Report(unsigned int code, long value)
{
    if (m_callback) {
        m_callback(m_callbackUser, code, value, 0);
    }
}

bool CCaptureLossConverter::OpenInput(Conversion& run)
{
    AVFormatContext* input = avformat_alloc_context();
    if (!input) {
        Report(LOSS_CALLBACK_ERROR, LOSS_ERROR_OPEN_INPUT);
        return false;
    }
    // Asks libavformat to generate missing presentation stamps; the flag has to be set before the
    // input is opened.
    input->flags |= AVFMT_FLAG_GENPTS;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "analyzeduration", kAnalyzeDuration, 0);
    // An empty path never reaches libavformat; the substituted error sends it down the same
    // failure branch.
    const int opened =
        m_inputPath.empty() ? AVERROR(EINVAL) : avformat_open_input(&input, m_inputUtf8.c_str(), nullptr, &options);
    // avformat_open_input leaves the options it did not use in the dictionary, so it is freed
    // whatever the result.
    av_dict_free(&options);
    if (opened < 0) {
        // avformat_open_input frees the context itself when it fails. Only when that call was
        // skipped is the context still ours to free; doing it in both cases would free it twice.
        if (m_inputPath.empty()) {
            avformat_free_context(input);
        }
        QVLogEx(L"[CCaptureLossConverter]Open input file error:%d!!!!!!!!!!", opened);
        Report(LOSS_CALLBACK_ERROR, LOSS_ERROR_OPEN_INPUT);
        return false;
    }
    run.input.reset(input);
    const int found = avformat_find_stream_info(input, nullptr);
    if (found < 0) {
        QVLogEx(L"[CCaptureLossConverter]Invalid input file format:%d!!!!!!!!!!", found);
        Report(LOSS_CALLBACK_ERROR, LOSS_ERROR_READ_STREAMS);
        return false;
    }
    return true;
}

bool CCaptureLossConverter::OpenOutput(Conversion& run)
{
    // The muxer is guessed from the file name alone, so a name ending in .mp4 selects the MP4
    // muxer.
    const AVOutputFormat* format =
        m_outputPath.empty() ? nullptr : av_guess_format(nullptr, m_outputUtf8.c_str(), nullptr);
    if (!format) {
        QVLogEx(L"[CCaptureLossConverter]Invalid output format!!!!!!!!!!");
        Report(LOSS_CALLBACK_ERROR, LOSS_ERROR_OUTPUT_FORMAT);
        return false;
    }
    AVFormatContext* output = nullptr;
    if (avformat_alloc_output_context2(&output, format, nullptr, m_outputUtf8.c_str()) < 0 || !output) {
        Report(LOSS_CALLBACK_ERROR, LOSS_ERROR_OUTPUT_FORMAT);
        return false;
    }
    run.output.reset(output);

    std::fill(std::begin(m_streamMap), std::end(m_streamMap), -1);
    AVFormatContext* input = run.input.get();
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        AVStream* in = input->streams[i];
        // The index is checked against the table before the table is read. Streams beyond its end
        // cannot be selected and are discarded like unselected ones, which lets the demuxer skip
        // their packets.
        if (i >= kCptfTableEntries || !m_selected[i]) {
            in->discard = AVDISCARD_ALL;
            continue;
        }
        AVStream* out = avformat_new_stream(output, nullptr);
        if (!out || avcodec_parameters_copy(out->codecpar, in->codecpar) < 0) {
            QVLogEx(L"[CCaptureLossConverter]Stream %d cannot be added to the output", int(i));
            Report(LOSS_CALLBACK_ERROR, LOSS_ERROR_ADD_STREAM);
            return false;
        }
        // The new container chooses its own tag for the codec.
        out->codecpar->codec_tag = 0;
        if (in->time_base.den == kStampTimeBaseDen) {
            out->time_base = AVRational{1, kStampTimeBaseDen};
            out->r_frame_rate = AVRational{300, 1};
        } else {
            out->time_base = in->time_base;
            out->r_frame_rate = in->r_frame_rate;
        }
        // Output indexes are dense: with streams 0 and 2 of three selected, the map reads 0, -1,
        // 1.
        m_streamMap[i] = out->index;
    }

    if (!(format->flags & AVFMT_NOFILE)) {
        // Has to come before avio_open, which creates the file and would make every path look as
        // if it had existed.
        struct stat before {};
        const bool existed = stat(m_outputUtf8.c_str(), &before) == 0;
        const int opened = avio_open(&output->pb, m_outputUtf8.c_str(), AVIO_FLAG_WRITE);
        if (opened < 0) {
            QVLogEx(L"[CCaptureLossConverter]The output file cannot be opened: %ls", errorText(opened).c_str());
            Report(LOSS_CALLBACK_ERROR, LOSS_ERROR_OPEN_OUTPUT);
            return false;
        }
        run.fileCreated = !existed;
    }
    int64_t bitRate = 0;
    for (unsigned i = 0; i < output->nb_streams; ++i) {
        bitRate += output->streams[i]->codecpar->bit_rate;
    }
    output->bit_rate = bitRate;
    const int header = avformat_write_header(output, nullptr);
    if (header < 0) {
        QVLogEx(L"[CCaptureLossConverter]write output header error!!!!!!!!!!");
        // svc returns without closing anything after a failure here, so the handle is closed now,
        // and before the file is removed.
        avio_closep(&output->pb);
        struct stat info {};
        // Only a regular file that this run created is deleted. One that was there before, or a
        // device node, stays in place.
        if (run.fileCreated && stat(m_outputUtf8.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            std::remove(m_outputUtf8.c_str());
        }
        Report(LOSS_CALLBACK_ERROR, output->nb_streams == 0 ? LOSS_ERROR_HEADER_NO_STREAM : LOSS_ERROR_WRITE_HEADER);
        return false;
    }
    return true;
}

// Returns true both at the end of the input and after a stop request; svc tells the two apart by
// the cancel flag.
bool CCaptureLossConverter::CopyPackets(Conversion& run)
{
    AVFormatContext* input = run.input.get();
    AVFormatContext* output = run.output.get();
    // The size can be negative when the input cannot tell it; the test for a positive size below
    // then turns progress reports off.
    run.inputSize = input->pb ? avio_size(input->pb) : 0;
    CHandle<AVPacket, av_packet_free> packet(av_packet_alloc());
    if (!packet) {
        return false;
    }
    int writeErrors = 0;
    while (StopEvent()->Wait(0) != S_OK) {
        if (m_paused.load()) {
            // The wait is bounded, so the loop also returns to its stop check when nobody sets the
            // event.
            m_wakeEvent.wait(kPauseWaitMs);
            continue;
        }
        const int read = av_read_frame(input, packet.get());
        if (read == AVERROR_EOF) {
            return true;
        }
        if (read < 0) {
            QVLogEx(L"[CCaptureLossConverter]Reading the input failed: %ls", errorText(read).c_str());
            return false;
        }
        const int inIndex = packet->stream_index;
        // The index is checked before the table lookup. A stream that turns up only while reading
        // has -1 in the map and is skipped as well.
        const int outIndex = inIndex >= 0 && unsigned(inIndex) < kCptfTableEntries ? m_streamMap[inIndex] : -1;
        if (outIndex < 0) {
            av_packet_unref(packet.get());
            continue;
        }
        if (packet->pos >= 0 && run.inputSize > 0) {
            // Scales the byte position to 0 to 90 and leaves the rest for finishing the file: 45
            // MB into 100 MB gives 40, truncated from 40.5. Positions can step back between
            // interleaved streams, so only a higher value is reported.
            const auto progress = long(packet->pos * 90 / run.inputSize);
            if (progress > run.lastProgress) {
                run.lastProgress = progress;
                Report(LOSS_CALLBACK_PROGRESS, progress);
            }
        }
        // The output container may have chosen another time base when it wrote its header.
        av_packet_rescale_ts(packet.get(), input->streams[inIndex]->time_base, output->streams[outIndex]->time_base);
        packet->stream_index = outIndex;
        // The byte position belongs to the input file; -1 tells libavformat that it is unknown.
        packet->pos = -1;
        // av_write_frame does not reorder, so packets go out in the order they were read. It also
        // leaves the packet's reference with the caller, which is why it is released below even
        // after an error.
        const int written = av_write_frame(output, packet.get());
        if (written < 0 && writeErrors++ == 0) {
            QVLogEx(L"[CCaptureLossConverter]A packet cannot be written: %ls", errorText(written).c_str());
        }
        av_packet_unref(packet.get());
    }
    return true;
}

// Reads the input again with plain stdio, apart from libavformat. Failures in here cost only the
// events: the caller treats an empty result as nothing to carry over, and the conversion can still
// succeed.
std::optional<ParsedCptf> CCaptureLossConverter::getCPTFHandle()
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(m_inputUtf8.c_str(), "rb"));
    struct stat info {};
    if (!file || fstat(fileno(file.get()), &info) != 0) {
        return std::nullopt;
    }
    std::string why;
    const std::optional<CptfLocation> location = FindCptfBlock(file.get(), uint64_t(info.st_size), &why);
    if (!location) {
        QVLogEx(L"[CCaptureLossConverter]No event block carried over: %ls", Scribbal::Utf8ToWide(why).c_str());
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    try {
        // The size comes from a box header in the file, so running out of memory is handled as a
        // missing block instead of ending the thread.
        bytes.resize(location->size);
    } catch (const std::bad_alloc&) {
        QVLogEx(L"[CCaptureLossConverter]No event block carried over: it does not fit in memory");
        return std::nullopt;
    }
    if (fseeko(file.get(), off_t(location->start), SEEK_SET) != 0 ||
        std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
        QVLogEx(L"[CCaptureLossConverter]No event block carried over: it cannot be read");
        return std::nullopt;
    }
    std::optional<ParsedCptf> block = ParseCptfBlock(std::move(bytes), &why);
    if (!block) {
        QVLogEx(L"[CCaptureLossConverter]The event block is malformed and not carried over: %ls",
                Scribbal::Utf8ToWide(why).c_str());
    }
    return block;
}

bool CCaptureLossConverter::writeKeybordStream(Conversion& run)
{
    AVFormatContext* output = run.output.get();
    const char* longName = output->oformat->long_name;
    // The muxer's long name has to match in full. For other output formats the block is left out
    // and the step counts as successful.
    const bool carries = longName && std::any_of(std::begin(kBlockFormats), std::end(kBlockFormats),
                                                 [&](const char* name) { return std::strcmp(name, longName) == 0; });
    if (!carries || !output->pb) {
        return true;
    }
    const std::optional<ParsedCptf> block = getCPTFHandle();
    if (!block) {
        return true;
    }
    // Uses the same selection and map as the packet copy, so the media indexes in the block agree
    // with the streams of the new file.
    const std::vector<uint8_t> filtered = FilterCptfBlock(*block, m_selected, m_streamMap);
    // The suffix is added to the whole name: out.mp4 gives out.mp4.exf.
    const std::string sidePath = m_outputUtf8 + kSideSuffix;
    if (sidePath.size() > Scribbal::kMaxPathBytes) {
        QVLogEx(L"[CCaptureLossConverter]The side file's path is too long; no event block is written");
        return false;
    }
    // A file already at that name (the user's, or a planted link) is never opened: the block
    // then goes through a fresh name beside it.
    SideFile sideFile;
    {
        std::unique_ptr<std::FILE, FileCloser> side(sideFile.Create(sidePath));
        if (!side) {
            QVLogEx(L"[CCaptureLossConverter]The side file cannot be created; no event block is written");
            return false;
        }
        const bool written = std::fwrite(filtered.data(), 1, filtered.size(), side.get()) == filtered.size();
        // Closing flushes the buffer, so a full disk may show up only here. release() keeps the
        // deleter from closing the file a second time, and fclose stands first in the condition so
        // that it also runs after a short write.
        if (std::fclose(side.release()) != 0 || !written) {
            QVLogEx(L"[CCaptureLossConverter]The side file cannot be written; no event block is written");
            sideFile.Remove();
            return false;
        }
    }
    const AppendResult appended = AppendSideFile(output->pb, sideFile);
    if (appended != AppendResult::Appended) {
        sideFile.Remove();
        return false;
    }
    return true;
}

// The thread body. After a successful open it goes through the finishing steps whatever the copy
// returned, and sends exactly one final outcome at the end.
int CCaptureLossConverter::svc()
{
    QVLogEx(L"[CCaptureLossConverter]Convert thread start!!!!!!!!!!!");
    Report(LOSS_CALLBACK_STARTED, 0);
    Conversion run;
    // The step that failed has already reported its error, so nothing more is sent.
    if (!OpenInput(run) || !OpenOutput(run)) {
        return 0;
    }
    const bool copied = CopyPackets(run);
    // Nothing reads packets after this point, and getCPTFHandle opens the file anew by its path.
    run.input.reset();
    bool finished = true;
    // Written after a cancel or a read error too, so the file is completed with the packets that
    // got in. The event block has to wait for it, because it is appended behind the finished
    // container.
    const int trailer = av_write_trailer(run.output.get());
    if (trailer < 0) {
        QVLogEx(L"[CCaptureLossConverter]The trailer cannot be written: %ls", errorText(trailer).c_str());
        finished = false;
    }
    if (finished && !writeKeybordStream(run)) {
        finished = false;
    }
    AVFormatContext* output = run.output.get();
    if (output->pb && !(output->oformat->flags & AVFMT_NOFILE)) {
        // Closing flushes what is still buffered, so a failure here counts against the result.
        const int closed = avio_closep(&output->pb);
        if (closed < 0) {
            QVLogEx(L"[CCaptureLossConverter]Closing the output failed: %ls", errorText(closed).c_str());
            finished = false;
        }
    }
    // Released before the final report, so the callback finds the output already closed.
    run.output.reset();

    // One outcome is chosen by rank: a cancelled run reports LOSS_ERROR_CANCELLED even if reading
    // or finishing failed too, and a read error hides a finishing error.
    if (m_cancelled.load()) {
        Report(LOSS_CALLBACK_ERROR, LOSS_ERROR_CANCELLED);
    } else if (!copied) {
        Report(LOSS_CALLBACK_ERROR, LOSS_ERROR_READ);
    } else if (!finished) {
        Report(LOSS_CALLBACK_ERROR, LOSS_ERROR_FINISH);
    } else {
        Report(LOSS_CALLBACK_PROGRESS, 100);
        Report(LOSS_CALLBACK_DONE, 0);
    }
    QVLogEx(L"[CCaptureLossConverter]Convert thread end");
    return 0;
}
