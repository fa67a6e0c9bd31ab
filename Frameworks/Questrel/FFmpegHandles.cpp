/*
 * Opens a regular file for demuxing with an interrupt check attached, and turns each failure into
 * a null result with a sentence for the caller.
 */
#include "Questrel/FFmpegHandles.h"

#include <QFile>
#include <QFileInfo>

namespace QuestrelFF {

FormatContext openInput(const QString& path, InterruptState* interrupt, Dictionary* options, QString* error)
{
    if (!QFileInfo(path).isFile()) { // a pipe or a device would block the open for good
        if (error) {
            *error = QStringLiteral("The path is not a regular file.");
        }
        return nullptr;
    }
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) {
        if (error) {
            *error = QStringLiteral("There is not enough memory to open the file.");
        }
        return nullptr;
    }
    // Set before the open so that the open itself can be interrupted. The context keeps the
    // pointer and the callback reads through it, so `interrupt` must be non-null and outlive the
    // context.
    raw->interrupt_callback.callback = &InterruptState::callback;
    raw->interrupt_callback.opaque = interrupt;
    const QByteArray name = QFile::encodeName(path);
    const int result = avformat_open_input(&raw, name.constData(), nullptr, options ? &options->dict : nullptr);
    if (result < 0) { // avformat_open_input freed the context
        if (error) {
            *error = QStringLiteral("The file could not be opened as media (%1).").arg(errorText(result));
        }
        return nullptr;
    }
    return FormatContext(raw);
}

} // namespace QuestrelFF
