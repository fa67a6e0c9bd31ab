/*
 * Tests the search for the first usable SPS on small hand-made streams. unit() builds single
 * units, the tests join them, and scan() puts the bytes in a temporary file and returns both the
 * answer and the file position after the call. The first test covers the order of units, the
 * second the search limit and the handling of the file position.
 */
#include "DovettaLibrary.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Start codes with a unit header and a little payload free of zero bytes.
QByteArray unit(int type, bool fourByteStartCode = true)
{
    // A unit is 8 bytes long, or 7 with the short start code; the expected offsets build on these
    // sizes. With type 7 the header byte is 0x60 | 7 = 0x67.
    QByteArray bytes = QByteArray::fromHex(fourByteStartCode ? "00000001" : "000001");
    bytes.append(static_cast<char>(0x60 | type));
    bytes.append("\x11\x22\x33", 3);
    return bytes;
}

constexpr int kAud = 9, kSei = 6, kSps = 7, kPps = 8, kSlice = 1, kIdr = 5;

struct Scan {
    // Differs from -1, the answer for no match, so a temporary file that could not be prepared
    // fails the test even where -1 is expected.
    int64_t answer = -2;
    long positionAfter = -1;
};

// Writes `before` and `bytes` to a temporary file and searches from the end of `before`.
Scan scan(const QByteArray& bytes, const QByteArray& before = {})
{
    Scan result;
    std::FILE* file = std::tmpfile();
    if (!file) {
        return result;
    }
    const QByteArray all = before + bytes;
    // The seek also has a second purpose: C requires a positioning call between writing to a
    // stream and reading from it.
    if (std::fwrite(all.constData(), 1, static_cast<std::size_t>(all.size()), file) ==
            static_cast<std::size_t>(all.size()) &&
        std::fseek(file, static_cast<long>(before.size()), SEEK_SET) == 0) {
        result.answer = dovetta().findSPSPPSStart(file);
        result.positionAfter = std::ftell(file);
    }
    std::fclose(file);
    return result;
}

} // namespace

TEST(FindSPSPPSStart, AnswersTheFirstSpsFollowedByAPpsAndASlice)
{
    ASSERT_TRUE(dovetta().isComplete()) << qPrintable(dovetta().error);
    const QByteArray junk("recorder header \x01\x02\x03", 19);
    const QByteArray good = unit(kSps) + unit(kPps) + unit(kIdr);
    const struct {
        const char* name;
        QByteArray bytes;
        int64_t expected;
    } cases[] = {
        {"SPS, PPS, IDR slice at the start", good, 0},
        {"behind a header", junk + good, junk.size()},
        {"three-byte start codes", junk + unit(kSps, false) + unit(kPps, false) + unit(kSlice, false), junk.size()},
        {"encoder order: delimiter, SPS, PPS, SEI, slice",
         unit(kAud) + unit(kSps) + unit(kPps) + unit(kSei) + unit(kIdr), unit(kAud).size()},
        {"an SEI after the SPS makes it forget that SPS", unit(kSps) + unit(kSei) + unit(kPps) + unit(kIdr), -1},
        {"a later SPS directly followed by its PPS", unit(kSps) + unit(kSei) + unit(kPps) + unit(kIdr) + good,
         4 * unit(kSps).size()},
        {"repeated SPS: the first counts", unit(kSps) + good, 0},
        {"no slice", unit(kSps) + unit(kPps) + unit(kSei) + unit(kSps) + unit(kPps) + junk, -1},
        {"a slice before any PPS", unit(kSps) + unit(kIdr) + unit(kPps) + unit(kSei), -1},
        {"fewer than seven bytes", QByteArray::fromHex("000000016742"), -1},
        {"nothing", QByteArray(), -1},
    };
    // In the case with a later SPS, four units of 8 bytes come first, so 32 is expected.
    for (const auto& c : cases) {
        EXPECT_EQ(scan(c.bytes).answer, c.expected) << c.name;
    }
}

TEST(FindSPSPPSStart, SearchesTwoMebibytesFromTheHandlesPosition)
{
    ASSERT_TRUE(dovetta().isComplete()) << qPrintable(dovetta().error);
    const QByteArray good = unit(kSps) + unit(kPps) + unit(kIdr);
    const QByteArray skipped(1000, '\x5A');

    // The answer is relative to the position on entry; the handle is left after the bytes read.
    const Scan near = scan(QByteArray(100, '\x5A') + good, skipped);
    // 100 and not 1100: the 1000 skipped bytes do not count.
    EXPECT_EQ(near.answer, 100);
    EXPECT_EQ(near.positionAfter, skipped.size() + 100 + good.size());

    const qsizetype limit = 0x200000;
    // The match starts at 2097152 - 24 - 16 = 2097112 and ends 16 bytes before the limit. The 64
    // bytes behind it reach 48 past the limit, so the position shows that reading stops there.
    const Scan within = scan(QByteArray(limit - good.size() - 16, '\x5A') + good + QByteArray(64, '\x5A'), skipped);
    EXPECT_EQ(within.answer, limit - good.size() - 16);
    EXPECT_EQ(within.positionAfter, skipped.size() + limit);

    // Here the SPS starts exactly at the limit, the first offset no longer searched. The handle
    // still moves by the full two mebibytes.
    const Scan beyond = scan(QByteArray(limit, '\x5A') + good, skipped);
    EXPECT_EQ(beyond.answer, -1);
    EXPECT_EQ(beyond.positionAfter, skipped.size() + limit);
}
