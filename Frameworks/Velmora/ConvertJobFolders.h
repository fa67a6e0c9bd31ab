#pragma once

#include <QString>

#include <memory>

class QTemporaryDir;

// The private folders of running conversions (the job file, watermark pictures). They live in the
// user's runtime folder ($XDG_RUNTIME_DIR: private, and cleared at logout), else in the
// application's cache folder, never in the shared /tmp. Each name carries its owner's process id,
// so folders of an application that was killed can be found and removed at the next start.
namespace ConvertJobFolders {

// "<$XDG_RUNTIME_DIR or the cache folder>/velmora-jobs", made private (0700) when missing; empty
// when it cannot be made.
QString base();

// A new folder "velmora-job-<pid>-XXXXXX" in base(), mode 0700, removed with the returned object.
// Null, with `error` (when given) saying why, when none can be made.
std::unique_ptr<QTemporaryDir> create(QString* error = nullptr);

// Removes the job folders whose owner process is gone; how many were removed.
int removeOrphans();

} // namespace ConvertJobFolders
