#pragma once

#include <cstdint>

// What runs beside a conversion that is about to start. The queue that starts a batch takes it
// once, before the first of its tasks starts, and hands the same load to every task of the batch,
// so they all get the same share.
struct ConvertQueueLoad {
    int32_t limit = 1;       // conversions the queue runs at once
    int32_t queued = 1;      // conversions waiting to start now, the one asked about included
    int32_t running = 0;     // conversions of the queue already running
    int32_t busyThreads = 0; // encoder threads held by every conversion running in this process
};

// The threads an x264 encoder runs for a share: frame threads, and lookahead threads beside them
// (none: the lookahead runs in the thread that feeds the encoder).
struct X264Threads {
    int32_t frame = 1;
    int32_t lookahead = 0;
};

// How the processors are shared out among the encoders of conversions that run together.
//
// A frame-threaded encoder keeps fewer processors busy than it has threads (a frame waits for the
// rows of the one it refers to), so the encoders running together are given up to twice as many
// threads as there are processors, frame and lookahead threads counted: enough to keep every
// processor busy, as many independent encoder processes do, and few enough that no encoder starves
// the others. A lone encoder takes what x264 would choose for itself, one and a half per processor.
// An encoder keeps its threads for its whole run (most cannot change them once open): a task that
// starts or ends changes only the shares of tasks that start after it, which share what is free.
namespace ConvertThreadSplit {

// Pure: the threads one conversion starting now may run, at least 1.
int32_t encoderThreads(int32_t processors, const ConvertQueueLoad& load);

// x264's rate control learns a frame's size only when its thread has finished it, so with many
// frame threads a short clip at a set bit rate comes out far below it (half the rate with 21
// threads on two seconds). Sixteen keep it within its tolerance and give nearly all the speed.
inline constexpr int32_t kX264MostFrameThreads = 16;

// Pure: how x264 runs a share, frame + lookahead == share up to the frame-thread limit.
X264Threads x264Threads(int32_t share);

// Encoder threads held by the conversions running in this process. Any thread.
int32_t busyThreads();
void take(int32_t threads);
void giveBack(int32_t threads);

} // namespace ConvertThreadSplit
