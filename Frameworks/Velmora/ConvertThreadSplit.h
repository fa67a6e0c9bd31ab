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

// How the cores are shared out among the encoders of conversions that run together.
//
// The tasks that start together split the threads left free by the running ones: with nothing
// running that is cores / min(limit, queued), rounded to the nearest; a task that starts later,
// when others have finished, gets what they gave back. An encoder keeps its threads for its whole
// run (most cannot change them mid-run); the next task started takes up the slack.
namespace ConvertThreadSplit {

// Pure: encoder threads for one conversion of a batch starting now, at least 1.
int32_t encoderThreads(int32_t cores, const ConvertQueueLoad& load);

// Encoder threads held by the conversions running in this process. Any thread.
int32_t busyThreads();
void take(int32_t threads);
void giveBack(int32_t threads);

} // namespace ConvertThreadSplit
