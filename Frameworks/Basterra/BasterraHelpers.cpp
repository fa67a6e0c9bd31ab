/*
 * Formats times for display and converts codec codes and wide strings to and from QString. The
 * functions keep no state between calls, apart from the code table that hasH264ProfileLevel builds
 * once through StringToFourCC.
 */
#include "Basterra/BasterraHelpers.h"

#include <cmath>
#include <cwchar>

static_assert(sizeof(wchar_t) == 4, "wide strings are 4-byte characters here");

QString GetTimeString(double seconds)
{
    // 3725.9 s is cut to 3725, which gives 1 h, 62 % 60 = 2 min and 5 s: "01:02:05".
    const qint64 total = (std::isfinite(seconds) && seconds > 0) ? qint64(seconds) : 0;
    return QStringLiteral("%1:%2:%3")
        .arg(total / 3600, 2, 10, QLatin1Char('0'))
        .arg((total / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(total % 60, 2, 10, QLatin1Char('0'));
}

QString FourCCToString(uint32_t fourCC)
{
    QString text;
    for (int i = 0; i < 4; ++i) {
        const char byte = char((fourCC >> (8 * i)) & 0xFF);
        if (byte == 0) {
            break;
        }
        text += QLatin1Char(byte);
    }
    return text;
}

uint32_t StringToFourCC(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    uint32_t code = 0;
    for (int i = 0; i < 4 && i < bytes.size(); ++i) {
        // "avc1" is the bytes 0x61 0x76 0x63 0x31 and packs to 0x31637661. The step through
        // uint8_t keeps a byte above 0x7F from being sign-extended over the higher ones.
        code |= uint32_t(uint8_t(bytes.at(i))) << (8 * i);
    }
    return code;
}

bool hasH264ProfileLevel(uint32_t fourCC)
{
    // Compared as exact codes, so a spelling that is not listed, such as "Avc1", gives false.
    static const uint32_t codes[] = {StringToFourCC(QStringLiteral("H264")), StringToFourCC(QStringLiteral("h264")),
                                     StringToFourCC(QStringLiteral("avc1")), StringToFourCC(QStringLiteral("AVC1")),
                                     StringToFourCC(QStringLiteral("x264")), StringToFourCC(QStringLiteral("X264"))};
    for (uint32_t code : codes) {
        if (code == fourCC) {
            return true;
        }
    }
    return false;
}

std::wstring StringToWChar(const QString& text)
{
    return text.toStdWString();
}

bool StringToWChar(const QString& text, wchar_t* buffer, size_t capacity)
{
    if (buffer == nullptr || capacity == 0) {
        return false;
    }
    const std::wstring wide = text.toStdWString();
    // One place is kept for the zero: "hello" with capacity 4 is stored as "hel" and the call
    // returns false.
    const size_t count = wide.size() < capacity - 1 ? wide.size() : capacity - 1;
    wide.copy(buffer, count);
    buffer[count] = L'\0';
    return count == wide.size();
}

QString WCharToString(const wchar_t* text)
{
    return text ? QString::fromWCharArray(text, qsizetype(std::wcslen(text))) : QString();
}

QString WCharToString(const std::wstring& text)
{
    return QString::fromStdWString(text);
}
