/*
 * Judges a job by its own values, in a fixed order, and answers with the sentence of the first
 * rule it breaks. A source and a temporary file must be there, then trim sections must have a
 * length, then no path to be written may also be one to be read. The muxer and the encoders come
 * last.
 */
#include "Velmora/ConvertJobCheck.h"

#include "Velmora/ConvertJob.h"
#include "Velmora/ConvertJobPaths.h"

#include <QFileInfo>
#include <QStringList>

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>

namespace ConvertJobCheck {

QString refusal(const ConvertJob& job)
{
    if (job.sources.empty()) {
        return QStringLiteral("The conversion has no source file.");
    }
    if (job.temporaryFile.isEmpty()) {
        return QStringLiteral("The conversion has no temporary file to write to.");
    }
    for (const ConvertJobSource& source : job.sources) {
        for (const ConvertJobSection& section : source.sections) {
            // The negated comparison also refuses a NaN bound; a section from 5 to 5 is empty and
            // refused too.
            if (!(section.end > section.start)) {
                return QStringLiteral("A trim section of \"%1\" does not end after it starts.")
                    .arg(QFileInfo(source.path).fileName());
            }
        }
    }
    // Both sides of each path comparison below go through the same resolution, so compare resolved
    // paths only.
    const QString output = ConvertJobPaths::resolved(job.outputFile);
    const QString temporary = ConvertJobPaths::resolved(job.temporaryFile);
    if (temporary == output) { // an existing output stays intact until the finished file replaces it
        return QStringLiteral("The temporary file cannot be the output file.");
    }
    QStringList others{job.replacementAudioPath, job.artworkPath};
    for (const ConvertJobSource& source : job.sources) {
        const QString path = ConvertJobPaths::resolved(source.path);
        if (path == output || path == temporary) {
            return QStringLiteral("The output file cannot be the source file.");
        }
        for (const ConvertJobSubtitle& subtitle : source.keptSubtitles) {
            others << subtitle.path;
        }
        for (const ConvertJobOverlay& overlay : source.overlays) {
            others << overlay.imagePath;
        }
    }
    for (const QString& other : others) {
        // An empty entry stands for a file the job does not use, so it is skipped before it can be
        // resolved and compared.
        if (!other.isEmpty() &&
            (ConvertJobPaths::resolved(other) == output || ConvertJobPaths::resolved(other) == temporary)) {
            return QStringLiteral("The output file cannot be one of the files it is made from.");
        }
    }
    if (job.muxer.isEmpty()) {
        return QStringLiteral("The output format is not set.");
    }
    // Looks up by muxer name alone; null means this libavformat has no such muxer.
    if (!av_guess_format(job.muxer.toUtf8().constData(), nullptr, nullptr)) {
        return QStringLiteral("The output container \"%1\" is not available.").arg(job.muxer);
    }
    const bool copies = std::any_of(job.sources.begin(), job.sources.end(), [](const ConvertJobSource& source) {
        return source.copyVideo || source.copyAudio;
    });
    // A copied stream needs no encoder, so empty encoder names pass once one source copies video
    // or audio.
    if (job.videoEncoder.isEmpty() && job.audioEncoder.isEmpty() && !copies) {
        return QStringLiteral("The output format writes neither video nor audio.");
    }
    return {};
}

} // namespace ConvertJobCheck
