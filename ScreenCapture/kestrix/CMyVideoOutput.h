#pragma once

#include "ComSupport/CHandle.h"
#include "kestrix/CameraBackend.h"
#include "kestrix/SimpleSync.h"

#include <cstdint>
#include <memory>
#include <mutex>

extern "C" {
#include <libswscale/swscale.h>
}

// A camera stream's frame output: keeps only the newest frame of its session and copies or
// converts it into the stream's buffer when the stream asks.
//
// Threads: captureOutput runs on the session's frame thread; the copies and accessors on the
// stream's consumer thread. The output's own lock guards the frame and its times; after storing a
// frame it takes the stream's mutex and signals the stream's condition (both outlive the output).
class CMyVideoOutput final : public kestrix::CameraFrameSink {
public:
    struct Dimensions {
        int32_t width = 0;
        int32_t height = 0;
    };

    // initWith:cond:
    CMyVideoOutput(SimpleSync::CSimpleMutex* frmMutex, SimpleSync::CSimpleCond* frmCond);
    ~CMyVideoOutput() override;

    void captureOutput(std::shared_ptr<const kestrix::CameraSample> sample) override;

    // The newest frame's time value, marking it handed out; 0 when there is no frame or it was
    // handed out already.
    int64_t currentPts();

    // Copies the newest frame, not yet handed out, into `buffer` as `size` bytes of format `code`
    // at width x height: as it is when it already is exactly that, else converted and scaled. The
    // frame is marked handed out. Answers its time value, or 0 when there was no new frame or it
    // could not be produced in that form (nothing is then written).
    int64_t copyCurrentFrameToBufferInBufferSize(uint8_t* buffer, int width, int height, int code, unsigned size);
    // For compressed codes: on entry *size is the capacity of `buffer`. The newest frame, not yet
    // handed out, is copied whole when it fits, and its time value answered; *size is set to the
    // frame's byte count in any case. A frame that does not fit is neither copied nor handed out
    // (0), so that the caller can grow its buffer and ask again.
    int64_t copyCurrentFrameToBufferOutBufferSize(uint8_t* buffer, int width, int height, int code, unsigned* size);

    Dimensions videoDimensions();
    void setVideoDimensions(Dimensions dimensions);
    int32_t width() { return videoDimensions().width; }
    int32_t height() { return videoDimensions().height; }
    uint64_t bytesPerRow();
    int64_t timeScale();

private:
    static Dimensions getVideoDimensions(const kestrix::CameraSample& sample);
    // Scales and converts `sample` into `buffer`; false when the form cannot be produced.
    bool convert(const kestrix::CameraSample& sample, uint8_t* buffer, int width, int height, int code, unsigned size);

    std::mutex m_lock; // the output's own lock
    std::shared_ptr<const kestrix::CameraSample> currentImageBuffer;
    Dimensions m_videoDimensions;
    int64_t m_currentPts = 0;
    int64_t previousPts = 0;
    uint64_t m_bytesPerRow = 0;
    int64_t m_timeScale = 0;
    bool videoDimensionsReady = false;
    SimpleSync::CSimpleMutex* frmMutex;
    SimpleSync::CSimpleCond* frmCond;
    CHandle<SwsContext, sws_freeContext> m_scaler;
};
