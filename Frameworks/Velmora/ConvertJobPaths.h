#pragma once

#include <QString>

struct ConvertJob;

// Names of the files a conversion writes before they are put in place.
namespace ConvertJobPaths {

// A hidden, randomly named file beside `finalPath` (".<name>.<8 hex>.part"): on the same file
// system, so the final rename is one step, and unlike any other run's.
QString temporaryFor(const QString& finalPath);

// The path a file has or would have, with links and dot segments resolved, so two spellings of
// one file compare equal; also for a file not made yet in a folder that exists.
QString resolved(const QString& path);

// Puts the finished `temporaryFile` of a job that ran to success over its `outputFile`, at once,
// on the thread or in the process that ran it: a finished output never waits hidden for a busy GUI
// thread, where a kill would leave it for good. Only the file the run wrote goes in place (a link
// or another user's file swapped in at its name is refused); the old output stays whole until the
// rename. False with the sentence in `error`; the temporary file is then left to the caller.
bool placeOutput(const ConvertJob& job, QString* error);

} // namespace ConvertJobPaths
