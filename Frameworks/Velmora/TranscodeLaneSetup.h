#pragma once

#include "Questrel/FFmpegHandles.h"

#include <functional>
#include <memory>
#include <vector>

class TranscodeLane;
class TranscodeMuxer;
class TranscodeSource;
struct TranscodeRun;

// Makes the output's picture and sound lanes: which parts the output gets, whether a part's packets
// can be copied from every source, and otherwise its encoder (the GPU's where asked for and it
// opens, else the named one). Lives for the run, since hardware encoders hold its device. A
// failure is a sentence in the run. Worker thread only.
class TranscodeLaneSetup {
public:
    TranscodeLaneSetup(TranscodeRun& run, TranscodeMuxer& muxer, const std::vector<TranscodeSource>& sources);

    // Appends the lanes to `lanes`, the video first; `replacement` is the replacement sound's
    // stream, null without one. `accelerated` hears whether the video encoder is the GPU's.
    bool make(const AVStream* replacement, const std::function<void(bool accelerated)>& accelerated,
              std::vector<std::unique_ptr<TranscodeLane>>* lanes);

private:
    using BufferRef = std::unique_ptr<AVBufferRef, QuestrelFF::Deleter<AVBufferRef, av_buffer_unref>>;

    const AVStream* firstStream(bool video, size_t track = 0) const;
    bool allSources(bool video) const;
    bool copyable(const AVStream* first, bool video, size_t track) const;
    std::unique_ptr<TranscodeLane> addCopiedStream(const AVStream* input, bool video, size_t position);
    std::unique_ptr<TranscodeLane> addVideoEncoder(const AVStream* first, const std::function<void(bool)>& accelerated,
                                                   size_t position);
    std::unique_ptr<TranscodeLane> openVideoEncoder(const AVCodec* codec, int width, int height, AVRational rate,
                                                    bool hardware, size_t position);
    std::unique_ptr<TranscodeLane> addAudioEncoder(const AVStream* first, size_t position);
    const AVCodec* namedEncoder(const QString& name, const QString& part);
    void keepFields(AVCodecContext* encoder, const AVCodec* codec) const;

    TranscodeRun& m_run;
    TranscodeMuxer& m_muxer;
    const std::vector<TranscodeSource>& m_sources;
    BufferRef m_hwDevice;
    BufferRef m_hwFrames;
};
