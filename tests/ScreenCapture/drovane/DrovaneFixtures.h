#pragma once

// What the screen source's tests share: a headless server per test, the source owned the way its
// callers own it, and a frame copied out of the source under its lock.

#include "XvfbServer.h"
#include "drovane/DrovaneExports.h"
#include "drovane/_CSCaptureFrame.h"

#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

struct SourceDestroyer {
    void operator()(CaptureSourceAVF* source) const { DestroyAVFCaptureSource(source); }
};
using SourcePtr = std::unique_ptr<CaptureSourceAVF, SourceDestroyer>;

// The source's current frame with its planes copied (rows of `strides` bytes, `rows` each).
struct CopiedFrame {
    bool present = false;
    int32_t layout = -1;
    int32_t width = 0;
    int32_t height = 0;
    int32_t planeCount = 0;
    int64_t sequence = -1;
    int32_t strides[3] = {};
    std::vector<uint8_t> planes[3];
};
CopiedFrame CopyFrame(CaptureSourceAVF* source);

// A fresh Xvfb for each test; the test fails at once when it cannot start.
class DrovaneScreen : public ::testing::Test {
protected:
    void SetUp() override;

    XvfbServer m_server;
};
