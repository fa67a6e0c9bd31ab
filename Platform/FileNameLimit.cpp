/*
 * Cuts titles so that a file name fits the byte limit, measured in UTF-8 rather than in
 * characters. fitted() asks fittedTitle() for the shortened title and then adds the dot and
 * extension, whose bytes fittedTitle() has already set aside.
 */
#include "Platform/FileNameLimit.h"

#include <QRegularExpression>

namespace FileNameLimit {

QString fittedTitle(const QString& title, const QString& extension, qsizetype reservedBytes)
{
    const qsizetype extensionBytes = (extension.isEmpty() ? 0 : extension.toUtf8().size() + 1) + reservedBytes;
    if (title.toUtf8().size() + extensionBytes <= kMaxNameBytes) {
        return title;
    }
    static const QRegularExpression numbering(QStringLiteral(" ?\\(\\d+\\)$"));
    const QRegularExpressionMatch number = numbering.match(title);
    const QString kept = number.hasMatch() ? number.captured() : QString();
    const QString stem = title.left(title.size() - kept.size());
    // With a 300-letter ASCII title ending in " (2)" and extension "mp3", 4 bytes go to ".mp3" and
    // 4 to the numbering, so 247 letters of the stem stay and the name has 255 bytes.
    const qsizetype room = kMaxNameBytes - extensionBytes - kept.toUtf8().size();
    // Whole characters only: never half of a surrogate pair or of a UTF-8 sequence.
    qsizetype bytes = 0;
    qsizetype end = 0;
    while (end < stem.size()) {
        const qsizetype length = stem.at(end).isHighSurrogate() && end + 1 < stem.size() ? 2 : 1;
        const qsizetype size = stem.mid(end, length).toUtf8().size();
        if (bytes + size > room) {
            break;
        }
        bytes += size;
        end += length;
    }
    return stem.left(end) + kept;
}

QString fitted(const QString& title, const QString& extension)
{
    const QString name = fittedTitle(title, extension);
    return extension.isEmpty() ? name : name + QLatin1Char('.') + extension;
}

} // namespace FileNameLimit
