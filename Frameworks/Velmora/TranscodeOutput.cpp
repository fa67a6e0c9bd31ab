/*
 * Ends an output file: `finish` completes it and reports the first error, and the destructor
 * closes what is still open and removes a file not marked as kept.
 */
#include "Velmora/TranscodeOutput.h"

#include "Questrel/FFmpegHandles.h"

#include <QFile>

int TranscodeOutput::finish()
{
    const int trailer = av_write_trailer(context);
    if (trailer < 0 || !context->pb) {
        return trailer;
    }
    // Taken before the close, since the I/O context that holds it may not outlive that.
    const int flushed = context->pb->error;
    int closed = 0;
    if (writer) {
        closed = writer->close();
        context->pb = nullptr;
    } else {
        closed = avio_closep(&context->pb);
    }
    return flushed < 0 ? flushed : closed;
}

TranscodeOutput::~TranscodeOutput()
{
    if (context && writer) {
        writer->close(!keep && !path.isEmpty());
        context->pb = nullptr;
    }
    QuestrelFF::closeOutputContext(context);
    if (!keep && !path.isEmpty()) {
        QFile::remove(path);
    }
}
