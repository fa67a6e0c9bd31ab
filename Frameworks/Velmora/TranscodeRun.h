#pragma once

#include "Questrel/FFmpegHandles.h"
#include "Velmora/ConvertJob.h"
#include "Velmora/TranscodeControl.h"

#include <QString>

#include <cerrno>

// What every stage of one pipeline run shares: the job, how it is steered, the demuxers' interrupt
// state and the first failure sentence. Made by the pipeline for one run; worker thread only.
struct TranscodeRun {
    TranscodeRun(const ConvertJob& job, TranscodeControl& control) : job(job), control(control)
    {
        interrupt.cancel = &control.cancelled;
    }
    TranscodeRun(const TranscodeRun&) = delete;
    TranscodeRun& operator=(const TranscodeRun&) = delete;

    // Keeps the first sentence (a later one is a consequence of it); always false, so a stage can
    // return it.
    bool fail(const QString& sentence)
    {
        if (error.isEmpty()) {
            error = sentence;
        }
        return false;
    }
    bool failed() const { return !error.isEmpty(); }

    static QString noMemory() { return QStringLiteral("There is not enough memory to convert the file."); }
    static QString writeError(int code)
    {
        if (code == AVERROR(ENOSPC)) {
            return QStringLiteral("There is not enough disk space to write the output file.");
        }
        return QStringLiteral("The output file could not be written (%1).").arg(QuestrelFF::errorText(code));
    }

    const ConvertJob& job;
    TranscodeControl& control;
    QuestrelFF::InterruptState interrupt;
    QString error;
};
