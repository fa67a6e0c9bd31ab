#pragma once

#include <QString>

#include <cstdint>

// The status of one conversion row. Single bits, so that callers can test sets of them.
enum ConverterStatus : int32_t {
    ConverterStatusReady = 1,
    ConverterStatusWaiting = 2,
    ConverterStatusConverting = 4,
    ConverterStatusFailed = 8,
    ConverterStatusPaused = 16,
    ConverterStatusSuccessful = 32,
    // Adding to the media library: kept for the texts, never reached here (there is no library).
    ConverterStatusAddingToLibrary = 64,
    ConverterStatusAddToLibraryFailed = 128,
    // Chapters are written in the same run here, so the engine never sends this.
    ConverterStatusExportingChapters = 256,
    ConverterStatusFinished = 512,
    ConverterStatusCancelling = 1024,
    ConverterStatusCancelled = 2048,
    ConverterStatusDeleting = 4096,
};

namespace ConverterStatusRules {

bool isFinished(int32_t status);
bool isRunning(int32_t status);
bool isPaused(int32_t status);
bool isWaiting(int32_t status);
bool isCanShowActionBtn(int32_t status);
// Which look a status takes; statuses of neither (256, 512, unknown) leave the look alone.
bool takesFinishedLook(int32_t status);
bool takesRunningLook(int32_t status);

// The row status a task ends in, from the engine task's state (1 to 7) and its media-library state.
int32_t statusForTaskState(int32_t taskState, int32_t exportToiTunesState);

// "1 s left", "59 s left", "1 min left", "1.1 min left"...
QString remainedTimeText(uint64_t seconds);
// What the status text says while converting: the time left, or "Converting..." while the engine
// has no estimate yet (it reports 0 seconds until it can tell).
QString progressStatusText(int32_t percent, uint64_t seconds);

} // namespace ConverterStatusRules
