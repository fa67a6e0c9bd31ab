// The GIF writer tool: `Animora <job file>`. Exits 0 once the GIF stands at the job's "dstPath";
// else prints one sentence and exits 1, leaving no partial file.

#include "Animora/AnimoraJob.h"
#include "Animora/AnimoraWriter.h"

#include "Questrel/FFmpegHandles.h"

#include <QCoreApplication>
#include <QString>

extern "C" {
#include <libavutil/log.h>
}

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    av_log_set_level(AV_LOG_QUIET); // the one sentence below says what failed
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fputs("Usage: Animora <job file>\n", stderr);
        return 2;
    }
    AnimoraJob job;
    QString error;
    if (!AnimoraJob::read(arguments.at(1), &job, &error) ||
        !AnimoraWriter::writeFiles(job.framePaths, job.delaySeconds, job.dstPath, &error)) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
