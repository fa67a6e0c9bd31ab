/*
 * Holds one offered format and converts file extensions to and from four-character codes, packing
 * the first character highest.
 */
#include "Drayfen/QVMediaSniffingCandidate.h"

QVMediaSniffingCandidate::QVMediaSniffingCandidate(int32_t mediaQuality, uint32_t mediaFormat, int64_t fileSize)
    : m_mediaQuality(mediaQuality), m_mediaFormat(mediaFormat), m_fileSize(fileSize)
{
}

uint32_t QVMediaSniffingCandidate::fourCCFromExtension(const QString& extension)
{
    // Exactly four bytes come out whatever the length: "mp4" gives 0x6d703420, and "jpeg2" is cut
    // to "jpeg".
    const QByteArray latin = extension.toLatin1().left(4).leftJustified(4, ' ');
    uint32_t code = 0;
    for (const char c : latin) {
        code = (code << 8) | uint8_t(c);
    }
    return code;
}

QString QVMediaSniffingCandidate::extensionFromFourCC(uint32_t fourCC)
{
    QByteArray text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = char((fourCC >> shift) & 0xff);
        if (c != 0) {
            text.append(c);
        }
    }
    return QString::fromLatin1(text).trimmed();
}
