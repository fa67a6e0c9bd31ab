/*
 * Produces H.264 test data and reports what ffprobe reads in a finished file. rawStream and
 * tinyStream have MediaFixtures encode a stream and return its path; its bytes, loaded with
 * readFile, go through one of the rewriting functions and back to disk with writeFile.
 * withRepeatedParameterSets and withSeiBeforePps share splitFirstAccessUnit and change only the
 * first access unit, while davLayout wraps each unit in a chunk. All three find their way by the
 * access unit delimiters and return an empty array for a stream that has none.
 */
#include "DavFixtures.h"

#include "support/MediaFixtures.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtEndian>

namespace DavFixtures {

namespace {

// The unit header byte 09 is part of the pattern, so a match marks the start of an access unit and
// not just of some unit.
const QByteArray kAccessUnitDelimiter = QByteArray::fromHex("0000000109");
const QByteArray kStartCode = QByteArray::fromHex("00000001");
const QByteArray kShortStartCode = QByteArray::fromHex("000001");

void appendLe16(QByteArray& bytes, quint16 value)
{
    char raw[2];
    qToLittleEndian(value, raw);
    bytes.append(raw, 2);
}

void appendLe32(QByteArray& bytes, quint32 value)
{
    char raw[4];
    qToLittleEndian(value, raw);
    bytes.append(raw, 4);
}

// Looks at every unit in the access unit, since the IDR slice comes after the delimiter and the
// parameter sets. The three-byte pattern also finds four-byte start codes, which end in the same
// bytes. The low five bits of the next byte are the unit type: 0x65 & 0x1F is 5, an IDR slice.
bool isIdrUnit(const QByteArray& unit)
{
    for (qsizetype i = unit.indexOf(QByteArray::fromHex("000001")); i >= 0;
         i = unit.indexOf(QByteArray::fromHex("000001"), i + 3)) {
        if (i + 3 < unit.size() && (unit.at(i + 3) & 0x1F) == 5) {
            return true;
        }
    }
    return false;
}

// The units of a libx264 stream's first access unit, each without its start code, and where the
// second access unit (its delimiter) begins.
struct FirstAccessUnit {
    QByteArray sps;
    QByteArray pps;
    QByteArray sei;
    QByteArray idr;
    // Stays -1 when the stream could not be split, so check isComplete() before using it as an
    // offset.
    qsizetype end = -1;
    // The SEI is left out because only withSeiBeforePps needs one, and it checks for that itself.
    bool isComplete() const { return !sps.isEmpty() && !pps.isEmpty() && !idr.isEmpty(); }
};

// Needs a delimiter at byte 0 and another one later; otherwise the result keeps its defaults and
// isComplete() is false. When a unit type occurs twice, the last unit is kept.
FirstAccessUnit splitFirstAccessUnit(const QByteArray& stream)
{
    FirstAccessUnit first;
    // Starts behind the leading delimiter, which would otherwise be found again at 0.
    const qsizetype second = stream.indexOf(kAccessUnitDelimiter, kAccessUnitDelimiter.size());
    if (!stream.startsWith(kAccessUnitDelimiter) || second < 0) {
        return first;
    }
    first.end = second;
    // For 00 00 00 01 09 F0 00 00 00 01 67, i is 1 and next is 7. The byte at 6 is zero, so end
    // drops to 6 and the unit is the two bytes 09 F0. The last unit ends at second, because the
    // next match lies one byte past it, and that match also ends the loop.
    for (qsizetype i = stream.indexOf(kShortStartCode); i >= 0 && i < second;) {
        const qsizetype next = stream.indexOf(kShortStartCode, i + 3);
        qsizetype end = next < 0 || next > second ? second : next;
        // The zero of a four-byte start code belongs to the next unit.
        if (end > i + 3 && stream.at(end - 1) == '\0') {
            --end;
        }
        const QByteArray unit = stream.mid(i + 3, end - i - 3);
        switch (unit.isEmpty() ? 0 : unit.at(0) & 0x1F) {
        case 5:
            first.idr = unit;
            break;
        case 6:
            first.sei = unit;
            break;
        case 7:
            first.sps = unit;
            break;
        case 8:
            first.pps = unit;
            break;
        default:
            break;
        }
        i = next;
    }
    return first;
}

} // namespace

// The aud=1 parameter matters beyond the encoding: splitFirstAccessUnit and davLayout cut the
// stream at the delimiters it adds.
QString rawStream(int frameRate)
{
    MediaFixtures::Request request;
    request.audio = false;
    request.frameRate = frameRate;
    request.extension = QStringLiteral("h264");
    request.outputArguments = {QStringLiteral("-c:v"), QStringLiteral("libx264"),      QStringLiteral("-bf"),
                               QStringLiteral("0"),    QStringLiteral("-x264-params"), QStringLiteral("aud=1")};
    return MediaFixtures::make(request);
}

QString tinyStream()
{
    MediaFixtures::Request request;
    request.audio = false;
    request.size = {16, 16};
    request.frameRate = 30;
    request.extension = QStringLiteral("h264");
    request.outputArguments = {
        QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-bf"),          QStringLiteral("0"),
        QStringLiteral("-crf"), QStringLiteral("51"),      QStringLiteral("-x264-params"), QStringLiteral("aud=1")};
    return MediaFixtures::make(request);
}

// On a stream that cannot be split, firstUnit is left untouched. It may be null when the caller
// does not need the unit. With pairs at 0 the first access unit is the IDR slice alone.
QByteArray withRepeatedParameterSets(const QByteArray& stream, int pairs, QByteArray* firstUnit)
{
    const FirstAccessUnit first = splitFirstAccessUnit(stream);
    if (!first.isComplete()) {
        return {};
    }
    QByteArray unit;
    for (int n = 0; n < pairs; ++n) {
        unit += kShortStartCode + first.sps + kShortStartCode + first.pps;
    }
    unit += kShortStartCode + first.idr;
    if (firstUnit) {
        *firstUnit = unit;
    }
    // The rest is copied from the second delimiter on, so the later access units keep their bytes
    // and start codes.
    return unit + stream.mid(first.end);
}

// Also returns an empty array when the first access unit has no SEI, as there would be nothing to
// put between SPS and PPS.
QByteArray withSeiBeforePps(const QByteArray& stream)
{
    const FirstAccessUnit first = splitFirstAccessUnit(stream);
    if (!first.isComplete() || first.sei.isEmpty()) {
        return {};
    }
    return kStartCode + first.sps + kStartCode + first.sei + kStartCode + first.pps + kStartCode + first.idr +
           stream.mid(first.end);
}

// A file that cannot be opened and an empty file both give an empty array.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Matches the header byte 67 exactly: an SPS behind a three-byte start code, or with other
// reference bits such as 27, is not found.
qsizetype firstSpsOffset(const QByteArray& bytes)
{
    return bytes.indexOf(QByteArray::fromHex("0000000167"));
}

// The fixed part takes 15 + 4 = 19 bytes, so headerSize must be at least 19 for the result to have
// that length; the rest is filler without zero bytes.
QByteArray recorderHeader(int headerSize)
{
    QByteArray header("REC-HEADER v2\x01\x02", 15);
    header.append(QByteArray::fromHex("000001FF"));
    header.append(headerSize - header.size(), '\x5A');
    return header;
}

// Bytes before the first delimiter are dropped. frameRate must not be zero, as it divides the time
// stamp, and has to fit the single byte that stores it.
QByteArray davLayout(const QByteArray& stream, int frameRate)
{
    QByteArray dav;
    // Frame numbers with non-zero upper bytes keep the chunk headers free of start codes, so the
    // raw reader splits the stream exactly as without them.
    quint32 index = 0;
    qsizetype start = stream.indexOf(kAccessUnitDelimiter);
    while (start >= 0) {
        const qsizetype next = stream.indexOf(kAccessUnitDelimiter, start + kAccessUnitDelimiter.size());
        // The last unit has no delimiter behind it; a length of -1 takes everything to the end.
        const QByteArray unit = stream.mid(start, next < 0 ? -1 : next - start);
        constexpr int kHeaderSize = 24;
        constexpr int kExtensionSize = 8;
        constexpr int kTrailerSize = 8;
        // Covers the whole chunk, trailer included: a unit of 100 bytes gives 24 + 8 + 100 + 8 =
        // 140. The trailer repeats the same number.
        const auto chunkLength = static_cast<quint32>(kHeaderSize + kExtensionSize + unit.size() + kTrailerSize);

        dav.append("DHAV");
        dav.append(isIdrUnit(unit) ? '\xFD' : '\xFC'); // key frame or other video frame
        dav.append('\0');                              // subtype
        dav.append('\0');                              // channel
        dav.append('\0');                              // frame subnumber
        appendLe32(dav, 0x01010101u + index);
        appendLe32(dav, chunkLength);
        // 2024-05-17 10:30:10, packed as the recorder does (seconds in the lowest 6 bits).
        appendLe32(dav, (24u << 26) | (5u << 22) | (17u << 17) | (10u << 12) | (30u << 6) | 10u);
        // At 30 frames per second, frame 1 gets 33 and frame 29 gets 966.
        appendLe16(dav, static_cast<quint16>(index * 1000 / frameRate)); // milliseconds
        dav.append(static_cast<char>(kExtensionSize));
        dav.append('\x5C'); // checksum, not checked by readers
        // 0x80: width and height in units of 8; 0x81: codec (2, H.264) and frame rate.
        dav.append(QByteArray::fromHex("8000140F"));
        dav.append(QByteArray::fromHex("810002"));
        dav.append(static_cast<char>(frameRate));
        dav.append(unit);
        dav.append("dhav");
        appendLe32(dav, chunkLength);

        ++index;
        start = next;
    }
    return dav;
}

// A failed run shows only in error, with the other fields at their defaults, so check error first.
Probe probe(const QString& path)
{
    Probe result;
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                   QStringLiteral("-show_entries"),
                   QStringLiteral("format=format_name:stream=codec_type,codec_name,time_base,nb_read_frames:"
                                  "packet=pts,dts"),
                   QStringLiteral("-of"), QStringLiteral("json"), path});
    // Also false when ffprobe could not be started; standard error is empty then, and errorString
    // supplies the reason.
    if (!ffprobe.waitForFinished(60000) || ffprobe.exitCode() != 0) {
        result.error = QString::fromUtf8(ffprobe.readAllStandardError()) + ffprobe.errorString();
        return result;
    }
    const QJsonObject root = QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
    result.formatName = root.value(QStringLiteral("format")).toObject().value(QStringLiteral("format_name")).toString();
    const QJsonArray streams = root.value(QStringLiteral("streams")).toArray();
    result.streamCount = static_cast<int>(streams.size());
    // Only the first stream is described; streamCount tells whether there are more.
    if (!streams.isEmpty()) {
        const QJsonObject stream = streams.first().toObject();
        result.codecType = stream.value(QStringLiteral("codec_type")).toString();
        result.codecName = stream.value(QStringLiteral("codec_name")).toString();
        const QStringList timeBase = stream.value(QStringLiteral("time_base")).toString().split(QLatin1Char('/'));
        if (timeBase.size() == 2) {
            result.timeBaseNum = timeBase.at(0).toLongLong();
            result.timeBaseDen = timeBase.at(1).toLongLong();
        }
        // ffprobe writes this count as a JSON string, hence the detour through toString. A missing
        // count gives 0.
        result.decodedFrames = stream.value(QStringLiteral("nb_read_frames")).toString().toInt();
    }
    for (const QJsonValue& value : root.value(QStringLiteral("packets")).toArray()) {
        const QJsonObject packet = value.toObject();
        // A missing time stamp is stored as -1, which keeps pts and dts the same length, with one
        // entry per packet in each.
        result.pts.append(packet.value(QStringLiteral("pts")).toInteger(-1));
        result.dts.append(packet.value(QStringLiteral("dts")).toInteger(-1));
    }
    return result;
}

} // namespace DavFixtures
