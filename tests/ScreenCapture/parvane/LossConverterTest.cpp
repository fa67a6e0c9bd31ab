// The loss converter of the shipped libparvane.so: streams copied, the event block filtered and
// carried over, progress, errors and cancel told truthfully.

#include "../braidel/CptfReader.h"
#include "../braidel/MediaReadBack.h"
#include "ConverterFixtures.h"
#include "LibraryExports.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>

#include <gtest/gtest.h>

namespace {

// Any kind of entry counts, a directory included, and a path stat cannot reach for another reason,
// such as permissions, reads as absent too.
bool exists(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

// A good run must end with progress (code 2) at 100 directly followed by done (code 4). The size
// test comes first because back() and the second-to-last index need at least two calls; an empty
// log simply gives false.
bool endsWithDone(const std::vector<ConversionLog::Call>& calls)
{
    return calls.size() >= 2 && calls.back().code == 4 && calls[calls.size() - 2].code == 2 &&
           calls[calls.size() - 2].value == 100;
}

// Empty both when the file holds no block and when parseCptf refuses the one found. Tests that
// must prove a block is absent therefore call findCptfInMedia themselves and don't rely on an
// empty result here.
std::optional<CptfBlock> blockOf(const std::string& path)
{
    const std::optional<std::vector<uint8_t>> payload = findCptfInMedia(readFileBytes(path));
    return payload ? parseCptf(*payload) : std::nullopt;
}

// The packets of each stream of a file, in file order.
std::map<int, std::vector<ReadPacket>> packetsByStream(const std::string& path, std::vector<ReadStream>* streams)
{
    bool opened = false;
    std::map<int, std::vector<ReadPacket>> byStream;
    // The loop variable is a non-const reference so that each packet can be moved into its
    // stream's list instead of copied. Appending in reading order is what keeps the file order
    // within a stream.
    for (ReadPacket& packet : readMediaPackets(path, &opened, streams)) {
        byStream[packet.stream].push_back(std::move(packet));
    }
    // A file that won't open fails the test but doesn't stop it, so callers can still receive an
    // empty map and an empty stream list.
    EXPECT_TRUE(opened) << path;
    return byStream;
}

class LossConverter : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_input = makeMediaFile("recording.mp4");
        // A fatal failure in SetUp keeps the test body from running, so the tests can take m_input
        // as an existing file.
        ASSERT_FALSE(m_input.empty()) << "ffmpeg could not make the input";
    }
    // The block is appended to m_input in place, not to a copy. After this call the plain
    // recording is gone, and a second call would append a second block, so a test that needs the
    // plain file has to use it first.
    std::string recordingWithBlock(const TestBlock& block = recordingBlock())
    {
        appendBlock(m_input, block);
        return m_input;
    }
    std::string m_input;
};

} // namespace

TEST_F(LossConverter, SelectedStreamsAreCopiedAndTheBlockKeepsTheirEntries)
{
    // `selection` is what goes in and the other lists are what the output's block must hold.
    // `streams` pairs an index with its record type, and `packetIds` lists the stream id of each
    // event packet in order.
    struct Case {
        const char* name;
        std::vector<int> selection;
        std::vector<uint32_t> eventIds;
        std::vector<std::pair<uint32_t, uint32_t>> streams;
        std::vector<uint32_t> packetIds;
    };
    // Event entries come before the media entries. In the last row input stream 1 is the only
    // media stream kept, so it becomes index 0 but keeps its record type 0: {1, 0} turns into {0,
    // 0}, while event stream 257 keeps its number.
    const Case cases[] = {
        {"media only", {0, 1}, {}, {{0, 1}, {1, 0}}, {}},
        {"media and keys", {0, 1, 256}, {256}, {{256, 6}, {0, 1}, {1, 0}}, {256, 256, 256, 256, 256}},
        {"sound remapped, mouse kept", {1, 257}, {257}, {{257, 0}, {0, 0}}, {257, 257, 257, 257, 257}},
    };
    const std::string input = recordingWithBlock();
    // A second block from the same builder stands for what recordingWithBlock appended; the
    // payload comparison below holds only while both calls build the same content.
    const TestBlock written = recordingBlock();
    std::vector<ReadStream> inputStreams;
    const auto inputPackets = packetsByStream(input, &inputStreams);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string output = testPath("out.mp4");
        const std::vector<ConversionLog::Call> calls = convert(input, output, c.selection);
        EXPECT_TRUE(endsWithDone(calls));

        // Every packet of the kept streams, in order and on the same time line.
        std::vector<ReadStream> outputStreams;
        const auto outputPackets = packetsByStream(output, &outputStreams);
        // Indices below 256 are streams of the media file, while 256 and 257 exist only in the
        // event block. Output stream n must come from media[n], so selection {1, 257} gives media
        // = {1} and output stream 0 is compared with input stream 1.
        std::vector<int> media;
        for (const int index : c.selection) {
            if (index < 256) {
                media.push_back(index);
            }
        }
        // Fatal, because the loop below indexes outputStreams by position in `media`.
        ASSERT_EQ(outputStreams.size(), media.size());
        for (std::size_t out = 0; out < media.size(); ++out) {
            const int in = media[out];
            EXPECT_EQ(outputStreams[out].codecId, inputStreams[std::size_t(in)].codecId);
            const std::vector<ReadPacket>& from = inputPackets.at(in);
            const std::vector<ReadPacket>& to = outputPackets.at(int(out));
            // Fatal as well, since from[i] is read for every i of `to`.
            ASSERT_EQ(to.size(), from.size());
            for (std::size_t i = 0; i < to.size(); ++i) {
                EXPECT_EQ(to[i].data, from[i].data);
                // Times are compared in seconds with a millisecond of slack, because a stream's
                // time base may differ between the two files and rounding then shifts a stamp
                // slightly.
                EXPECT_NEAR(to[i].ptsSeconds, from[i].ptsSeconds, 1e-3);
            }
        }

        const std::optional<CptfBlock> block = blockOf(output);
        ASSERT_TRUE(block);
        std::vector<uint32_t> eventIds;
        for (const auto& event : block->eventStreams) {
            eventIds.push_back(event.id);
        }
        EXPECT_EQ(eventIds, c.eventIds);
        std::vector<std::pair<uint32_t, uint32_t>> streams;
        for (const auto& stream : block->streams) {
            streams.emplace_back(stream.index, stream.recordType);
        }
        EXPECT_EQ(streams, c.streams);
        std::vector<uint32_t> packetIds;
        for (const auto& packet : block->packets) {
            packetIds.push_back(packet.streamId);
        }
        EXPECT_EQ(packetIds, c.packetIds);
        // The payloads come along at their new positions, in order, with their stamps.
        std::size_t next = 0;
        // `next` walks the output's packets while the loop walks all the written ones. A written
        // packet whose id doesn't match the next output packet is taken as filtered out and
        // skipped. Only if the whole output is found in the written order does `next` reach the
        // packet count, which is checked after the loop.
        for (const TestBlock::Packet& original : written.packets) {
            if (next < block->packets.size() && original.id == block->packets[next].streamId) {
                EXPECT_EQ(block->packets[next].payload, original.payload);
                EXPECT_EQ(block->packets[next].pts, original.pts);
                ++next;
            }
        }
        EXPECT_EQ(next, block->packets.size());
        // Nothing may remain beside the output under its name plus .exf.
        EXPECT_FALSE(exists(output + ".exf"));
        // Each case writes the same path, so the output is removed to keep one case from reading
        // the result of another.
        std::remove(output.c_str());
    }
}

TEST(LossConverterSelection, OnlyIndicesUpTo1023AreSelected)
{
    ICaptureLossConverter* converter = createShippedConverter();
    ASSERT_TRUE(converter);
    // Both ends of the accepted range are tried, then the first value outside each end. A refused
    // index gives S_FALSE, which the SUCCEEDED macro would count as success, so the exact code is
    // compared.
    EXPECT_EQ(converter->SelectStream(1023), S_OK);
    EXPECT_EQ(converter->SelectStream(0), S_OK);
    EXPECT_EQ(converter->SelectStream(1024), S_FALSE);
    EXPECT_EQ(converter->SelectStream(-1), S_FALSE);
    // The slash and 1022 letters make 1023 characters, the longest path accepted; one more letter
    // makes 1024 and is refused.
    std::wstring longest = L"/" + std::wstring(1022, L'a');
    EXPECT_EQ(converter->SetInputFile(longest.data()), S_OK);
    std::wstring tooLong = longest + L"a";
    EXPECT_EQ(converter->SetInputFile(tooLong.data()), E_FAIL);
    // This path has only 701 wide characters, but the euro sign takes 3 bytes in UTF-8: 1 + 700 x
    // 3 = 2101. Its refusal shows that the limit applies to the encoded bytes and not to the
    // characters.
    std::wstring wideBytes = L"/" + std::wstring(700, L'\u20ac'); // 2101 bytes
    EXPECT_EQ(converter->SetOutputFile(wideBytes.data()), E_FAIL);
    converter->Release();
}

TEST_F(LossConverter, OutputsWithoutABlockWhereThereIsNoneOrTheFormatTakesNone)
{
    // No block in the input.
    const std::string plain = testPath("plain.mp4");
    // This conversion has to come before recordingWithBlock, which changes m_input. Stream 256 is
    // selected although the input has no events, and the run must still end with done.
    EXPECT_TRUE(endsWithDone(convert(m_input, plain, {0, 1, 256})));
    EXPECT_FALSE(findCptfInMedia(readFileBytes(plain)));

    const std::string input = recordingWithBlock();
    for (const char* name : {"out.avi", "out.mkv"}) {
        SCOPED_TRACE(name);
        const std::string output = testPath(name);
        EXPECT_TRUE(endsWithDone(convert(input, output, {0, 1, 256})));
        const std::vector<uint8_t> bytes = readFileBytes(output);
        // The raw bytes are searched, so the check doesn't depend on how either container is laid
        // out.
        const std::string text(bytes.begin(), bytes.end());
        EXPECT_EQ(text.find("CPTF"), std::string::npos);
        std::vector<ReadStream> streams;
        // Called for its stream list and for its check that the file opens; the packets themselves
        // are not used.
        packetsByStream(output, &streams);
        EXPECT_EQ(streams.size(), 2u);
        EXPECT_FALSE(exists(output + ".exf"));
    }
}

TEST_F(LossConverter, AFileAtTheOutputsSideFileNameIsLeftAsItWas)
{
    const std::string input = recordingWithBlock();
    const std::string output = testPath("final.mp4");
    const std::string side = output + ".exf";
    {
        // The inner scope closes the stream, so the text is on disk before the conversion starts.
        std::ofstream mine(side, std::ios::binary);
        mine << "the user's own file";
    }
    EXPECT_TRUE(endsWithDone(convert(input, output, {0, 1, 256})));
    const std::optional<CptfBlock> block = blockOf(output);
    ASSERT_TRUE(block);
    // The events must still arrive although the side name is taken: of the selection only 256 is
    // an event stream, hence one entry.
    EXPECT_EQ(block->eventStreams.size(), 1u);
    const std::vector<uint8_t> kept = readFileBytes(side);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "the user's own file");
}

TEST_F(LossConverter, ProgressOnlyRisesAndEndsAt100BeforeDone)
{
    const std::vector<ConversionLog::Call> calls = convert(recordingWithBlock(), testPath("progress.mp4"), {0, 1});
    // The start call and the closing pair make three. With exactly three the loop below has
    // nothing to check, `last` stays 0 and the later expectation fails, so at least one progress
    // value during the copy is needed.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front().code, 1u);
    EXPECT_EQ(calls.front().value, 0);
    long last = 0;
    // The bounds leave out the start call and the closing pair: with six calls, i runs over 1, 2
    // and 3. Values must rise strictly, so a repeated percentage fails, and none may pass 90
    // before the final 100.
    for (std::size_t i = 1; i + 2 < calls.size(); ++i) {
        EXPECT_EQ(calls[i].code, 2u);
        EXPECT_GT(calls[i].value, last);
        EXPECT_LE(calls[i].value, 90);
        last = calls[i].value;
    }
    EXPECT_GT(last, 0);
    EXPECT_TRUE(endsWithDone(calls));
}

TEST_F(LossConverter, AMalformedBlockIsNotCarriedOverAndTheOutputStaysValid)
{
    struct Case {
        const char* name;
        void (*corrupt)(TestBlock&);
    };
    // Each row spoils one field of an otherwise normal block, so a case that fails points to one
    // check. The lambdas capture nothing, which lets them convert to the plain function pointer in
    // Case.
    const Case cases[] = {
        {"N too large", [](TestBlock& b) { b.extraN = 1000000; }},
        {"index offset beyond the file", [](TestBlock& b) { b.extraIndexOffset = 1u << 30; }},
        {"payload beyond the block", [](TestBlock& b) { b.extraFirstPosition = 100000; }},
        {"stream id 5000", [](TestBlock& b) { b.firstPacketId = 5000; }},
        {"skip box past the end", [](TestBlock& b) { b.extraBoxSize = 64; }},
    };
    const std::string clean = m_input;
    // The media is read once, and every case writes it to a fresh file before appending its own
    // block. Appending to m_input instead would pile up the blocks of earlier cases.
    const std::vector<uint8_t> media = readFileBytes(clean);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string input = testPath("malformed.mp4");
        {
            std::FILE* file = std::fopen(input.c_str(), "wb");
            ASSERT_TRUE(file);
            std::fwrite(media.data(), 1, media.size(), file);
            std::fclose(file);
        }
        TestBlock block = recordingBlock();
        c.corrupt(block);
        appendBlock(input, block);
        const std::string output = testPath("fromMalformed.mp4");
        // Both event streams are selected too, so a block that is absent from the output was
        // dropped for being malformed and not for lack of a selection.
        EXPECT_TRUE(endsWithDone(convert(input, output, {0, 1, 256, 257})));
        // Looks for the payload itself; blockOf would also come back empty for a block that was
        // carried over but can't be parsed.
        EXPECT_FALSE(findCptfInMedia(readFileBytes(output)));
        std::vector<ReadStream> streams;
        packetsByStream(output, &streams);
        EXPECT_EQ(streams.size(), 2u);
        std::remove(output.c_str());
    }
}

TEST_F(LossConverter, ACancelMidCopyFinishesTheFileAndReportsCancelledNotDone)
{
    ICaptureLossConverter* converter = createShippedConverter();
    ASSERT_TRUE(converter);
    const std::string output = testPath("cancelled.mp4");
    std::wstring in = wideOf(recordingWithBlock());
    std::wstring out = wideOf(output);
    converter->SetInputFile(in.data());
    converter->SetOutputFile(out.data());
    converter->SelectStream(0);
    converter->SelectStream(1);
    ConversionLog log;
    // Set before Start, so that the hook is in place for the first progress call.
    log.pauseOnProgress = converter;
    converter->SetCallback(&log, &ConversionLog::callback);
    ASSERT_EQ(converter->Start(), S_OK);
    ASSERT_TRUE(log.waitForProgress());
    EXPECT_EQ(converter->Cancel(), S_OK);
    // The log is read as soon as Cancel returns, with no wait, so the test requires the closing
    // message to have been delivered by then.
    const std::vector<ConversionLog::Call> calls = log.calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().code, 3u);
    EXPECT_EQ(calls.back().value, 0x30008);
    // Neither the done code nor progress 100 may appear anywhere in the log, not just at its end.
    for (const ConversionLog::Call& call : calls) {
        EXPECT_NE(call.code, 4u);
        EXPECT_FALSE(call.code == 2 && call.value == 100);
    }
    converter->Release();
    // Only the exit status counts, so ffprobe has to be installed for this test to pass. The
    // single quotes keep a path with spaces in one piece for the shell.
    int status = std::system(("ffprobe -v error '" + output + "' > /dev/null").c_str());
    EXPECT_EQ(status, 0);
}

TEST_F(LossConverter, FailuresBeforeTheCopyAreReportedAndLeaveNothing)
{
    struct Case {
        const char* name;
        std::string input;
        std::string output;
        std::vector<int> selection;
        long error;
    };
    // Each row stops at a different point and expects its own error value. The last one selects
    // nothing, so the format and the path are fine and only the lack of streams can fail.
    const Case cases[] = {
        {"missing input", testPath("none.mp4"), testPath("a.mp4"), {0}, 0x30000},
        {"unknown output format", m_input, testPath("a.notaformat"), {0}, 0x30002},
        {"output in a missing folder", m_input, testPath("missing/a.mp4"), {0, 1}, 0x30003},
        // The MP3 container takes neither H.264 nor AAC.
        {"header refused", m_input, testPath("a.mp3"), {0, 1}, 0x30004},
        {"header without a stream", m_input, testPath("b.mp4"), {}, 0x30005},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<ConversionLog::Call> calls = convert(c.input, c.output, c.selection);
        // Exactly two calls means start and error with no progress between them; the check is
        // fatal because calls[1] is read next.
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].code, 1u);
        EXPECT_EQ(calls[1].code, 3u);
        EXPECT_EQ(calls[1].value, c.error);
        EXPECT_FALSE(exists(c.output));
    }
}

TEST(ParvaneLibrary, ExportsOnlyItsEntryPointsAndIdentifiers)
{
    bool ran = false;
    const std::set<std::string> names = exportedNames(PARVANE_BUILT_LIBRARY, &ran);
    // GTEST_SKIP returns from the test, so a machine without nm reports a skip instead of
    // comparing an empty set.
    if (!ran) {
        GTEST_SKIP() << "nm is not available to list the exports";
    }
    // Comparing whole sets fails both for a name too many and for one that is lacking.
    EXPECT_EQ(names, componentExports({}));
}
