#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The line protocol between a conversion task and its worker process. The worker writes one JSON
// object per line on its standard output:
//   {"ev":"hello","v":1}
//   {"ev":"state","state":3,"accel":false}      encoding has begun (3 is the converting state)
//   {"ev":"progress","done":12.5,"total":30}    seconds of output written, of the current source
//   {"ev":"fileDone","i":0}                     source i of the job is fully written
//   {"ev":"cutShort","i":0,"at":3.9}            source i's data ends at 3.9 s of it, before its claimed length
//   {"ev":"end","result":"ok","error":""}       "ok", "failed" or "cancelled"; the last line
// The parent writes "pause", "resume" and "cancel" lines on the worker's standard input.
// Thread-safe (no state).
namespace WorkerProtocol {

inline constexpr int kVersion = 1;
// Longer lines are never valid; a reader gives up on a stream that sends one.
inline constexpr int kMaxLineLength = 16 * 1024;

struct Event {
    enum class Kind { Hello, State, Progress, FileDone, CutShort, End };
    enum class Result { Succeeded, Failed, Cancelled };

    Kind kind = Kind::Hello;
    int version = kVersion; // Hello
    int state = 0;          // State
    bool accelerated = false;
    double done = 0.0; // Progress, seconds
    double total = 0.0;
    int index = 0;                     // FileDone, CutShort
    double at = 0.0;                   // CutShort: seconds of the source
    Result result = Result::Succeeded; // End
    QString error;                     // End: the sentence of a failure
};

struct Parsed {
    enum class Status {
        Event,     // `event` holds it
        Unknown,   // a well-formed object of an event this build does not know: log and ignore
        Malformed, // not the protocol: the stream cannot be trusted any more
    };
    Status status = Status::Malformed;
    Event event;
    QString reason; // why, for Unknown and Malformed
};

enum class Command { Pause, Resume, Cancel };

// One line, newline included. A long error sentence is shortened to keep the line in bounds.
QByteArray encode(const Event& event);
// `line` without its newline.
Parsed parse(const QByteArray& line);

QByteArray encode(Command command);
std::optional<Command> parseCommand(const QByteArray& line);

} // namespace WorkerProtocol
