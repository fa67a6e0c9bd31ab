#pragma once

#include <QString>

// Names of the files a conversion writes before they are put in place.
namespace ConvertJobPaths {

// A hidden, randomly named file beside `finalPath` (".<name>.<8 hex>.part"): on the same file
// system, so the final rename is one step, and unlike any other run's.
QString temporaryFor(const QString& finalPath);

// The path a file has or would have, with links and dot segments resolved, so two spellings of
// one file compare equal; also for a file not made yet in a folder that exists.
QString resolved(const QString& path);

} // namespace ConvertJobPaths
