#pragma once

#include <QString>

struct ConvertJob;

// The refusals that can be judged on a job alone, before any file is opened: written once, asked by
// the builder of a job and by the pipeline that runs one (in the worker, on the job file it got).
namespace ConvertJobCheck {

// The sentence that refuses `job`, or an empty string when nothing in it stands in the way.
QString refusal(const ConvertJob& job);

} // namespace ConvertJobCheck
