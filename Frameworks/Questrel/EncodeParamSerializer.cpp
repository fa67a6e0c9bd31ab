/*
 * Turns an encoder record into a framed byte array and back. One field list, `fields`, drives both
 * directions through the `Writer` and `Reader` adapters, so their order cannot drift apart.
 * Reading checks the frame, then the checksum, and decodes the payload last.
 */
#include "Questrel/EncodeParamSerializer.h"

#include <QDataStream>
#include <QIODevice>

namespace EncodeParamSerializer {

namespace {

constexpr char kMagic[4] = {'Q', 'E', 'P', 'X'};
constexpr int kHeaderSize = 12; // magic, version, payload size
constexpr int kChecksumSize = 2;

// The order here is the stored layout. Adding, removing or moving a field needs a new `kVersion`,
// or older records would be decoded into the wrong fields. `Param` is const when writing.
template <class Stream, class Param> void fields(Stream& s, Param& p)
{
    auto& v = p.video;
    s(v.fourCC, v.width, v.height, v.frameRate, v.bitRate, v.bKeepSourceRate, v.sourceBitRate, v.editField8,
      v.editField9, v.reserved10, v.reserved11, v.editField12, v.editField13, v.editField14, v.editField15);
    s(v.h264.profile, v.h264.level, v.h264.reserved3, v.h264.reserved4, v.h264.vrDegrees, v.h264.vrStereo,
      v.compressionTarget);
    auto& a = p.audio;
    s(a.fourCC, a.sampleRate, a.channels, a.bitRate, a.bKeepSourceRate, a.sourceBitRate);
    s(p.containerFourCC, p.VideoDisable, p.AudioDisable, p.bUse2Dto3D, p.type2Dto3D, p.offset2Dto3D, p.EncAutoFlag);
    auto& m = p.metaData;
    s(m.title, m.artist, m.album, m.albumArtist, m.genre, m.comment, m.year);
}

// Adapters so one field list serves writing and reading.
struct Writer {
    QDataStream& out;
    // The fold over the comma runs left to right, which keeps the values in list order.
    template <class... T> void operator()(const T&... values) { ((out << values), ...); }
};
struct Reader {
    QDataStream& in;
    template <class... T> void operator()(T&... values) { ((in >> values), ...); }
};

void configure(QDataStream& stream)
{
    // Pinned so that the bytes do not depend on the Qt release or the machine's byte order.
    stream.setVersion(QDataStream::Qt_6_0);
    stream.setByteOrder(QDataStream::LittleEndian);
    stream.setFloatingPointPrecision(QDataStream::DoublePrecision);
}

} // namespace

QByteArray toBytes(const tagEncodeParamEx& param)
{
    QByteArray payload;
    {
        QDataStream out(&payload, QIODevice::WriteOnly);
        configure(out);
        Writer writer{out};
        fields(writer, param);
    }
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    configure(out);
    out.writeRawData(kMagic, 4);
    out << kVersion << quint32(payload.size());
    out.writeRawData(payload.constData(), int(payload.size()));
    out << quint16(qChecksum(payload));
    return bytes;
}

std::optional<tagEncodeParamEx> fromBytes(const QByteArray& bytes)
{
    if (bytes.size() < kHeaderSize + kChecksumSize || !bytes.startsWith(QByteArray(kMagic, 4))) {
        return std::nullopt;
    }
    QDataStream header(bytes);
    configure(header);
    header.skipRawData(4);
    quint32 version = 0;
    quint32 size = 0;
    header >> version >> size;
    // The size must account for every byte: a payload of 100 makes 12 + 100 + 2 = 114. Comparing
    // in 64 bits keeps a large stored size from turning negative.
    if (version != kVersion || qint64(size) != bytes.size() - kHeaderSize - kChecksumSize) {
        return std::nullopt;
    }
    const QByteArray payload = bytes.mid(kHeaderSize, size);
    header.skipRawData(int(size));
    quint16 checksum = 0;
    header >> checksum;
    if (header.status() != QDataStream::Ok || checksum != qChecksum(payload)) {
        return std::nullopt;
    }
    tagEncodeParamEx param;
    QDataStream in(payload);
    configure(in);
    Reader reader{in};
    fields(reader, param);
    // Bytes left over mean the payload does not match the field list, even with a good checksum.
    if (in.status() != QDataStream::Ok || !in.atEnd()) {
        return std::nullopt;
    }
    return param;
}

} // namespace EncodeParamSerializer
