#include "DovettaLibrary.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace {

constexpr char kGuard = '\xEE';

struct Parsed {
    QByteArray extradata;
    bool guardIntact = false; // nothing written past the reported length
};

// Parses into a buffer of the documented 2 * size + 16 bytes followed by guard bytes, all
// pre-filled, so any write beyond the reported length shows.
Parsed parse(const QByteArray& packet)
{
    const qsizetype capacity = 2 * packet.size() + 16;
    QByteArray buffer(capacity + 64, kGuard);
    int length = -1;
    dovetta().parseExtraData(reinterpret_cast<const uint8_t*>(packet.constData()), static_cast<int>(packet.size()),
                             reinterpret_cast<uint8_t*>(buffer.data()), length);
    Parsed parsed;
    if (length < 0 || length > capacity) {
        return parsed;
    }
    parsed.extradata = buffer.left(length);
    parsed.guardIntact = buffer.mid(length).count(kGuard) == buffer.size() - length;
    return parsed;
}

} // namespace

TEST(ParseExtraData, CopiesParameterSetsBehindFourByteStartCodes)
{
    ASSERT_TRUE(dovetta().isComplete()) << qPrintable(dovetta().error);
    const struct {
        const char* name;
        QByteArray packet;
        QByteArray expected;
    } cases[] = {
        // A zero opening the next four-byte start code stays with the unit before it.
        {"the documented example", QByteArray::fromHex("0000000167AABB0000000168CC0000000165"),
         QByteArray::fromHex("0000000167AABB000000000168CC00")},
        {"SPS, PPS, IDR slice", QByteArray::fromHex("000000016764000BACB20000000168EBC3CB22C00000000165888421A0"),
         QByteArray::fromHex("000000016764000BACB2000000000168EBC3CB22C000")},
        // What an encoder writes first: delimiter, SPS, PPS, SEI, slice; the others are skipped.
        {"delimiter and SEI around the parameter sets",
         QByteArray::fromHex("00000001091000000001674D401E0000000168EE3C80000001060501AA80000001658884"),
         QByteArray::fromHex("00000001674D401E000000000168EE3C80")},
        {"no parameter sets", QByteArray::fromHex("000000010910000000016588842100"), QByteArray()},
        {"fewer than five bytes", QByteArray::fromHex("00000167"), QByteArray()},
        {"nothing", QByteArray(), QByteArray()},
    };
    for (const auto& c : cases) {
        const Parsed parsed = parse(c.packet);
        EXPECT_EQ(parsed.extradata.toHex(' ').toStdString(), c.expected.toHex(' ').toStdString()) << c.name;
        EXPECT_TRUE(parsed.guardIntact) << c.name;
    }
}

TEST(ParseExtraData, GrowsThreeByteStartCodesWithinTheDocumentedBound)
{
    ASSERT_TRUE(dovetta().isComplete()) << qPrintable(dovetta().error);
    // A packet made almost only of parameter sets with three-byte start codes: each copied unit
    // grows by one byte, past the packet's own size.
    QByteArray packet;
    QByteArray expected;
    for (int i = 0; i < 40; ++i) {
        const QByteArray sps = QByteArray::fromHex("6742C01E");
        const QByteArray pps = QByteArray::fromHex("68CE3C80");
        packet += QByteArray::fromHex("000001") + sps + QByteArray::fromHex("000001") + pps;
        expected += QByteArray::fromHex("00000001") + sps + QByteArray::fromHex("00000001") + pps;
    }
    packet += QByteArray::fromHex("00000165888421A0");

    const Parsed parsed = parse(packet);
    EXPECT_EQ(parsed.extradata.toHex(' ').toStdString(), expected.toHex(' ').toStdString());
    EXPECT_GT(parsed.extradata.size(), packet.size() + 1);
    EXPECT_TRUE(parsed.guardIntact);
}
