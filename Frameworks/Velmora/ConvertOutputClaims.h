#pragma once

#include <QString>

#include <cstdint>

class IM_ConvertTask;

// Which output files the conversions of this process are going to write, so that two of them never
// both report success for one file. A task is held while a manager queues it and while it runs; a
// task that succeeded stays held as long as a manager still queues it, so a later task of the same
// batch cannot replace its output. Thread-safe: managers and tasks call it on the GUI thread, a
// task's end may come from its worker thread.
namespace ConvertOutputClaims {

// A manager queues `task`, which will write `outputFile`.
void queue(const IM_ConvertTask* task, const QString& outputFile);
// A manager no longer queues `task` (removed, cleared, or the manager went).
void unqueue(const IM_ConvertTask* task);
// `task` starts writing `outputFile`: false when another task, queued before it or already
// running or done within its batch, writes the same file; then nothing is held for `task`.
bool start(const IM_ConvertTask* task, const QString& outputFile);
// `task` ended; `succeeded` keeps its hold while a manager still queues it.
void finish(const IM_ConvertTask* task, bool succeeded);
// `task` is gone: every hold of it is dropped.
void forget(const IM_ConvertTask* task);

} // namespace ConvertOutputClaims
