#pragma once

// Inputs for the loss converter made at test time (ffmpeg, plus an event block the tests write
// themselves from the format's table), and the converter of the shipped libparvane.so.

#include "../CaptureTestPaths.h"

#include "ComSupport/ICaptureLossConverter.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// The event block a test appends: written field by field, so a test may set any field to a value
// the format does not allow.
struct TestBlock {
    struct Event {
        uint32_t id;
        uint32_t fourcc;
    };
    struct Entry {
        uint32_t index;
        uint32_t type;
    };
    struct Packet {
        uint32_t id;
        int64_t pts;
        std::vector<uint8_t> payload;
    };
    std::vector<Event> events;
    std::vector<Entry> streams;
    std::vector<Packet> packets;
    // Corruptions: added to the written N, the index offset, the first payload position, the first
    // packet's id replaced; the skip box's size made larger.
    uint32_t extraN = 0;
    uint64_t extraIndexOffset = 0;
    uint64_t extraFirstPosition = 0;
    int64_t firstPacketId = -1;
    uint32_t extraBoxSize = 0;
};

// The recording's usual block: 'keyb' 256 and 'mice' 257, the stream table (256, 6), (257, 0),
// (0, 1), (1, 0), and five packets of each event stream, interleaved.
TestBlock recordingBlock();

std::vector<uint8_t> encodeBlock(const TestBlock& block);
// Appends `block` to `path` in a 'skip' box.
void appendBlock(const std::string& path, const TestBlock& block);

// A 2 s MP4 of 160x120 H.264 at 30 fps (video time base 1/10000000, as the recorder writes) and
// 44.1 kHz AAC, made with ffmpeg, into the test's home; "" when ffmpeg fails.
std::string makeMediaFile(const std::string& name);

// A new converter of the shipped library (one reference), or null with a test failure.
ICaptureLossConverter* createShippedConverter();

// The callbacks of a conversion.
class ConversionLog {
public:
    struct Call {
        unsigned int code;
        long value;
    };
    static int callback(void* user, unsigned int code, long value, long extra);

    // Waits (real time, at most 60 s) for a done or an error.
    bool waitForEnd();
    // Waits for the first progress report.
    bool waitForProgress();
    std::vector<Call> calls() const;
    // Pause the converter on the first progress report.
    ICaptureLossConverter* pauseOnProgress = nullptr;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Call> m_calls;
};

// Runs one conversion of `input` into `output` with `selection` and waits for its end.
std::vector<ConversionLog::Call> convert(const std::string& input, const std::string& output,
                                         const std::vector<int>& selection);
