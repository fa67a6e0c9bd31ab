/*
 * Checks the value records and their byte form. Encode parameters go through toBytes() and
 * fromBytes() and must come back equal, while damaged or misshapen bytes must give an empty
 * optional. The other tests check that a copied record is independent of its source and how a trim
 * section keeps start, length and end consistent.
 */
#include "Questrel/EncodeParamSerializer.h"
#include "Questrel/TrimSection.h"
#include "Questrel/tagMediaInfo.h"

#include <QDataStream>
#include <QIODevice>
#include <QList>

#include <limits>

#include <gtest/gtest.h>

namespace {

tagEncodeParamEx sampleParam()
{
    tagEncodeParamEx p;
    // The lowest byte is the first character: 0x48 is 'H', then 0x32, 0x36 and 0x34 give "264".
    p.video.fourCC = 0x34363248; // "H264"
    p.video.width = 1280;
    p.video.height = 720;
    p.video.frameRate = 29.97;
    p.video.bitRate = 2500000;
    p.video.editField8 = 1;
    // Negative values here and in AudioDisable show whether the sign survives the trip.
    p.video.editField15 = -7;
    p.video.h264.profile = 100;
    p.video.h264.level = 41;
    p.video.h264.vrStereo = 2;
    p.video.compressionTarget = 1;
    p.audio.fourCC = 0x20434141;
    p.audio.sampleRate = 48000;
    p.audio.channels = 6;
    p.audio.bitRate = 384000;
    p.containerFourCC = 0x34504D4D;
    p.AudioDisable = -1;
    p.EncAutoFlag = kEncAutoSize | kEncAutoChannels;
    // The check mark does not exist in Latin-1, so storing the text in that encoding would lose
    // it.
    p.metaData.title = QStringLiteral("Tïtle ✓");
    p.metaData.year = QStringLiteral("2026");
    return p;
}

} // namespace

TEST(EncodeParamSerializer, RoundTripKeepsEveryField)
{
    const tagEncodeParamEx param = sampleParam();
    const auto back = EncodeParamSerializer::fromBytes(EncodeParamSerializer::toBytes(param));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, param);
    // A refused record would be an empty optional, which never equals a value, so this also proves
    // that a default record is accepted.
    EXPECT_EQ(EncodeParamSerializer::fromBytes(EncodeParamSerializer::toBytes(tagEncodeParamEx{})), tagEncodeParamEx{});
}

TEST(EncodeParamSerializer, RefusesRecordsThatDoNotReadBack)
{
    const QByteArray good = EncodeParamSerializer::toBytes(sampleParam());
    QByteArray otherVersion = good;
    // The record begins with four magic bytes, then the version at offset 4, the payload size at
    // offset 8 and the payload from offset 12. Each change below hits one of these parts.
    otherVersion[4] = char(EncodeParamSerializer::kVersion + 1);
    QByteArray flipped = good;
    // One flipped bit inside the payload leaves the header intact, so the checksum has to reveal
    // it.
    flipped[20] = char(flipped[20] ^ 0x40);
    QByteArray sizeLies = good;
    sizeLies[8] = char(sizeLies[8] + 4);
    QByteArray rawOldForm(70576, '\0'); // a raw record of the old fixed layout
    // The list also covers no bytes at all, one byte too few, one too many and the magic alone.
    const QList<QByteArray> bad{
        QByteArray(), good.left(good.size() - 1), good + QByteArray(1, '\0'), otherVersion, flipped, sizeLies,
        rawOldForm,   QByteArray("QEPX")};
    for (const QByteArray& bytes : bad) {
        EXPECT_FALSE(EncodeParamSerializer::fromBytes(bytes).has_value()) << bytes.size();
    }
}

TEST(EncodeParamSerializer, PayloadOfTheWrongShapeIsRefusedEvenWithAGoodHeader)
{
    // A header and checksum that fit a payload that is one field short.
    QByteArray payload(40, '\x01');
    QByteArray bytes("QEPX");
    // Append mode keeps the magic already in the array; the stream would otherwise write over it.
    QDataStream out(&bytes, QIODevice::Append);
    out.setByteOrder(QDataStream::LittleEndian);
    out << EncodeParamSerializer::kVersion << quint32(payload.size());
    out.writeRawData(payload.constData(), int(payload.size()));
    // The checksum covers the payload alone. As header and checksum both fit, only reading the
    // fields can reveal the wrong shape.
    out << quint16(qChecksum(payload));
    EXPECT_FALSE(EncodeParamSerializer::fromBytes(bytes).has_value());
}

TEST(Records, CopiesAreSnapshots)
{
    tagMediaInfo info;
    info.audioTracks.push_back({1, QStringLiteral("eng"), 1});
    info.encodeParam = sampleParam();
    // The changes below touch a list element and a nested record, which would show through in
    // `info` if the two shared data.
    tagMediaInfo copy = info;
    copy.audioTracks[0].language = QStringLiteral("fre");
    copy.encodeParam.video.width = 64;
    EXPECT_EQ(info.audioTracks[0].language, QStringLiteral("eng"));
    EXPECT_EQ(info.encodeParam.video.width, 1280);
    EXPECT_EQ(info.keepOwnSound, 1);
    EXPECT_EQ(info.effect.volume, 100u);
    EXPECT_TRUE(info.effect.isNeutral());
    EXPECT_TRUE(info.rotation.isIdentity());
    EXPECT_FALSE(tagMediaInfo::isValidLanguage(QStringLiteral("abcdefghij")));
    // 1023 characters is the longest path accepted; 1024 is refused.
    EXPECT_TRUE(tagMediaInfo::isValidPath(QString(1023, QLatin1Char('a'))));
    EXPECT_FALSE(tagMediaInfo::isValidPath(QString(1024, QLatin1Char('a'))));
}

TEST(TrimSection, SettersKeepTheOtherEnd)
{
    // The arguments are start and length, so the end is 10 + 5 = 15.
    TrimSection section(10.0, 5.0);
    EXPECT_DOUBLE_EQ(section.end(), 15.0);
    section.setStart(12.0); // the length stays
    EXPECT_DOUBLE_EQ(section.length(), 5.0);
    EXPECT_DOUBLE_EQ(section.end(), 17.0);
    section.setEnd(20.0); // the start stays
    EXPECT_DOUBLE_EQ(section.start(), 12.0);
    EXPECT_DOUBLE_EQ(section.length(), 8.0);
    // This end lies before the start at 12. The length becomes 0 instead of 3 - 12 = -9.
    section.setEnd(3.0);
    EXPECT_DOUBLE_EQ(section.length(), 0.0);
    // A start that is not a number is replaced by 0.
    section.setStart(std::numeric_limits<double>::quiet_NaN());
    EXPECT_DOUBLE_EQ(section.start(), 0.0);

    const auto copy = section.copy();
    copy->setLength(1.0);
    EXPECT_DOUBLE_EQ(section.length(), 0.0);
}
