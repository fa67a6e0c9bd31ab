/*
 * Copies a source's current frame out while holding its lock, and starts a fresh server before a
 * test; a source without a frame yields a copy with present false.
 */
#include "DrovaneFixtures.h"

#include "drovane/ScreenFrameFormat.h"

#include <cstring>

CopiedFrame CopyFrame(CaptureSourceAVF* source)
{
    CopiedFrame copy;
    const _CSCaptureFrame* frame = LockAVFCaptureFrame(source);
    if (frame) {
        copy.present = true;
        copy.layout = frame->layout;
        copy.width = frame->width;
        copy.height = frame->height;
        copy.planeCount = frame->planeCount;
        copy.sequence = frame->sequence;
        const ScreenFrameFormat::Plan plan = ScreenFrameFormat::PlanOf(frame->layout, frame->width, frame->height);
        for (int i = 0; i < frame->planeCount && i < 3; ++i) {
            copy.strides[i] = frame->strides[i];
            // The row count comes from the layout's plan because chroma planes can be shorter than
            // the frame's height.
            const std::size_t bytes = std::size_t(frame->strides[i]) * std::size_t(plan.rows[i]);
            copy.planes[i].assign(frame->planes[i], frame->planes[i] + bytes);
        }
    }
    // The lock is given back even when there was no frame.
    UnlockAVCaptureFrame(source);
    return copy;
}

void DrovaneScreen::SetUp()
{
    const std::string failure = m_server.Start();
    ASSERT_TRUE(failure.empty()) << failure;
}
