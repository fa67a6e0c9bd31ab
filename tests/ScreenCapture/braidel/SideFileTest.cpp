// The 'CPTF' event block: written beside the recording, appended to it at the end, read back with
// the tests' own reader.

#include "CptfReader.h"
#include "MediaReadBack.h"
#include "MuxerDriver.h"

#include "braidel/SideFile.h"
#include "braidel/SkipAppendix.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avio.h>
}

namespace {

// Links are followed, so this asks about the target of a link and not the link itself.
bool exists(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

// Replaces what the file held. The stream is closed on return, so the bytes can be read back at
// once.
void writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The files of the folder of `prefix` whose path starts with it.
std::vector<std::string> filesStartingWith(const std::string& prefix)
{
    std::vector<std::string> found;
    const std::string folder = prefix.substr(0, prefix.rfind('/'));
    // The deleter closes the folder on the way out. If it could not be opened the pointer is null,
    // the loop below does not run and the list stays empty.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    while (dirent* entry = dir ? readdir(dir.get()) : nullptr) {
        const std::string path = folder + "/" + entry->d_name;
        if (path.compare(0, prefix.size(), prefix) == 0) {
            found.push_back(path);
        }
    }
    return found;
}

// A recording without a block and one with a malformed block both give nothing, so a failed check
// on the result does not tell the two apart.
std::optional<CptfBlock> blockOf(const std::string& mediaPath)
{
    const std::optional<std::vector<uint8_t>> payload = findCptfInMedia(readFileBytes(mediaPath));
    return payload ? parseCptf(*payload) : std::nullopt;
}

} // namespace

// The header is 24 bytes plus 12 for each event stream and 8 for each stream of either kind: 24 +
// 2 * 12 + 4 * 8 = 80.
TEST(SideFile, TwoEventStreamsAndTwoMediaStreamsPutTheFirstPayloadAt80)
{
    const std::string path = testPath("rec.mp4");
    Ref<CFFCaptureMuxer> muxer = makeMuxer(FourCC::CMP4, path);
    _EncoderExtradata keyType{};
    keyType.recordType = VAVStreamTypeKeyboard;
    NewStream keys = newStream(muxer.get(), eventSetting(FourCC::Keyboard), &keyType);
    NewStream mouse = newStream(muxer.get(), eventSetting(FourCC::Mouse));
    _EncoderExtradata screenType{};
    screenType.recordType = VAVStreamTypeScreen;
    NewStream video = newStream(muxer.get(), videoSetting(FourCC::MJPG, 30, 160, 120), &screenType);
    _EncoderExtradata config = singleExtradata(aacConfig(), VAVStreamTypeNone);
    NewStream audio = newStream(muxer.get(), audioSetting(FourCC::AAC, 48000, 2), &config);
    ASSERT_EQ(muxer->Open(), S_OK);
    // While the recording runs, the events live in a file of their own beside it; Close moves them
    // into the recording and removes that file.
    EXPECT_TRUE(exists(testPath("rec.exf")));

    std::vector<uint8_t> key = {1, 2, 3};
    std::vector<uint8_t> move = {9, 8, 7, 6, 5};
    MEDIA_FRAME keyFrame = dataFrame(MEDIA_KIND_EVENT, key, 1000);
    MEDIA_FRAME moveFrame = dataFrame(MEDIA_KIND_EVENT, move, 2000);
    keys.stream->WriteFrame(&keyFrame, nullptr);
    mouse.stream->WriteFrame(&moveFrame, nullptr);
    ASSERT_EQ(muxer->Close(), S_OK);
    EXPECT_FALSE(exists(testPath("rec.exf")));

    const std::optional<CptfBlock> block = blockOf(path);
    ASSERT_TRUE(block);
    ASSERT_EQ(block->eventStreams.size(), 2u);
    EXPECT_EQ(block->eventStreams[0].id, 256u);
    EXPECT_EQ(block->eventStreams[0].fourcc, FourCC::Keyboard);
    EXPECT_EQ(block->eventStreams[1].id, 257u);
    EXPECT_EQ(block->eventStreams[1].fourcc, FourCC::Mouse);
    ASSERT_EQ(block->streams.size(), 4u);
    // The table lists the streams in the order they were made, with events numbered from 256 and
    // media from 0 on their own. The second number is the record type given in the extradata; the
    // mouse stream has no extradata and gets 0.
    const std::pair<uint32_t, uint32_t> streams[] = {{256, 6}, {257, 0}, {0, 1}, {1, 0}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(block->streams[i].index, streams[i].first) << i;
        EXPECT_EQ(block->streams[i].recordType, streams[i].second) << i;
    }
    EXPECT_EQ(block->headerSize, 80u);
    ASSERT_EQ(block->packets.size(), 2u);
    // Payloads follow each other without gaps: the first has 3 bytes at 80, so the second starts
    // at 83, and its 5 bytes end at 88, where the index begins.
    EXPECT_EQ(block->packets[0].position, 80u);
    EXPECT_EQ(block->packets[0].streamId, 256u);
    EXPECT_EQ(block->packets[0].pts, 1000);
    EXPECT_EQ(block->packets[0].payload, key);
    EXPECT_EQ(block->packets[1].position, 83u);
    EXPECT_EQ(block->packets[1].streamId, 257u);
    EXPECT_EQ(block->packets[1].pts, 2000);
    EXPECT_EQ(block->packets[1].payload, move);
    EXPECT_EQ(block->indexOffset, 88u);
    (void)video;
    (void)audio;
}

// A recording without event streams still carries a block. One media stream makes the header 24 +
// 8 = 32 bytes, and with no payload between them the index offset equals the header size.
TEST(SideFile, NoEventStreamGivesNoPacketsAndTheIndexRightAfterTheHeader)
{
    const std::string path = testPath("quiet.mp4");
    Ref<CFFCaptureMuxer> muxer = makeMuxer(FourCC::CMP4, path);
    _EncoderExtradata config = singleExtradata(aacConfig(), VAVStreamTypeNone);
    ASSERT_EQ(newStream(muxer.get(), audioSetting(FourCC::AAC, 48000, 2), &config).id(), 0);
    ASSERT_EQ(muxer->Open(), S_OK);
    ASSERT_EQ(muxer->Close(), S_OK);
    const std::optional<CptfBlock> block = blockOf(path);
    ASSERT_TRUE(block);
    EXPECT_TRUE(block->eventStreams.empty());
    EXPECT_EQ(block->streams.size(), 1u);
    EXPECT_TRUE(block->packets.empty());
    EXPECT_EQ(block->headerSize, 32u);
    EXPECT_EQ(block->indexOffset, 32u);
}

// Writes about two seconds of frames and 500 events faster than real time, then closes without
// waiting. Losing the tail of either queue changes the counts or the last entry checked below.
TEST(SideFile, TheEndOfARecordingQueuedAtCloseIsKept)
{
    const std::string path = testPath("end.mp4");
    Ref<CFFCaptureMuxer> muxer = makeMuxer(FourCC::CMP4, path);
    NewStream keys = newStream(muxer.get(), eventSetting(FourCC::Keyboard));
    NewStream video = newStream(muxer.get(), videoSetting(FourCC::MJPG, 30, 160, 120));
    ASSERT_EQ(muxer->Open(), S_OK);
    constexpr int kEvents = 500;
    constexpr int kFrames = 60;
    for (int i = 0; i < kEvents; ++i) {
        // The buffer dies at the end of each pass, so the test also relies on WriteFrame leaving
        // no pointer to it in the queue.
        std::vector<uint8_t> record = patternBytes(24, i);
        MEDIA_FRAME frame = dataFrame(MEDIA_KIND_EVENT, record, int64_t(i) * 10000);
        keys.stream->WriteFrame(&frame, nullptr);
    }
    for (int i = 0; i < kFrames; ++i) {
        std::vector<uint8_t> jpeg = patternBytes(2000, i);
        MEDIA_FRAME frame = dataFrame(MEDIA_KIND_VIDEO, jpeg, int64_t(i) * 333333);
        video.stream->WriteFrame(&frame, nullptr);
    }
    // Closed at once: whatever is still queued must reach the file.
    ASSERT_EQ(muxer->Close(), S_OK);

    const std::optional<CptfBlock> block = blockOf(path);
    ASSERT_TRUE(block);
    ASSERT_EQ(block->packets.size(), std::size_t(kEvents));
    // The last event has stamp 499 * 10000 = 4990000. Its bytes start at 499 & 0xFF = 243 and wrap
    // to 0 after 255, so they cannot be mistaken for those of the event before.
    EXPECT_EQ(block->packets.back().pts, int64_t(kEvents - 1) * 10000);
    EXPECT_EQ(block->packets.back().payload, patternBytes(24, kEvents - 1));

    bool opened = false;
    const std::vector<ReadPacket> packets = readMediaPackets(path, &opened);
    ASSERT_TRUE(opened);
    ASSERT_EQ(packets.size(), std::size_t(kFrames));
    for (int i = 0; i < kFrames; ++i) {
        // Stamps of 100 ns come out in seconds, whatever time base the container chose.
        EXPECT_NEAR(packets[std::size_t(i)].ptsSeconds, i * 0.0333333, 1e-4) << i;
    }
    EXPECT_EQ(packets.back().data, patternBytes(2000, kFrames - 1));
}

// The side file's usual name is taken in three ways before the recording starts. The muxer has to
// pick another name, leave the planted entry as it was, and still deliver the event in the
// finished recording.
TEST(SideFile, WhatIsAtTheSideFileNameIsNeverOpenedAndTheEventsStillCome)
{
    // A folder, a file of the user's and a planted link where the side file would go.
    const std::string victim = testPath("victim.txt");
    writeFile(victim, {'k', 'e', 'e', 'p'});
    // Each case plants its entry through a function, as a folder, a file and a link need different
    // calls. The case name is also the recording's base name, so the cases do not meet in one
    // file.
    const struct {
        const char* name;
        std::function<void(const std::string&)> plant;
    } cases[] = {
        {"folder", [](const std::string& side) { ASSERT_EQ(mkdir(side.c_str(), 0700), 0); }},
        {"file",
         [](const std::string& side) {
             writeFile(side, {'m', 'i', 'n', 'e'});
         }},
        {"link", [&](const std::string& side) { ASSERT_EQ(symlink(victim.c_str(), side.c_str()), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = testPath(std::string(c.name) + ".mp4");
        const std::string side = testPath(std::string(c.name) + ".exf");
        c.plant(side);
        // The entry is examined with lstat, since stat would follow the planted link and describe
        // the victim instead.
        struct stat before {};
        ASSERT_EQ(lstat(side.c_str(), &before), 0);
        Ref<CFFCaptureMuxer> muxer = makeMuxer(FourCC::CMP4, path);
        NewStream keys = newStream(muxer.get(), eventSetting(FourCC::Keyboard));
        NewStream video = newStream(muxer.get(), videoSetting(FourCC::MJPG, 30, 160, 120));
        ASSERT_EQ(muxer->Open(), S_OK);
        std::vector<uint8_t> record = patternBytes(16);
        MEDIA_FRAME event = dataFrame(MEDIA_KIND_EVENT, record, 0);
        // The event must be accepted although the usual name is taken; falling back to no side
        // file at all would lose it.
        EXPECT_EQ(keys.stream->WriteFrame(&event, nullptr), S_OK);
        std::vector<uint8_t> jpeg = patternBytes(100);
        MEDIA_FRAME frame = dataFrame(MEDIA_KIND_VIDEO, jpeg, 0);
        video.stream->WriteFrame(&frame, nullptr);
        ASSERT_EQ(muxer->Close(), S_OK);

        const std::optional<CptfBlock> block = blockOf(path);
        ASSERT_TRUE(block);
        ASSERT_EQ(block->packets.size(), 1u);
        EXPECT_EQ(block->packets[0].payload, record);
        struct stat after {};
        ASSERT_EQ(lstat(side.c_str(), &after), 0);
        // The same inode shows the entry was not deleted and made again; the same size shows that
        // nothing was written to it or cut from it.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_size, before.st_size);
        // The fresh name used instead is gone with the recording.
        for (const std::string& leftover : filesStartingWith(side + ".")) {
            // The prefix searched for ends in a dot, so the planted entry itself does not match,
            // only names that go on after it, such as "file.exf." and more.
            ADD_FAILURE() << "left behind: " << leftover;
        }
    }
    // Checked after the three cases: writing through the planted link would have changed this
    // file, even with the link itself intact.
    EXPECT_EQ(readFileBytes(victim), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
}

// Only a dot after the last slash can start an extension, and a dot that opens the file name does
// not count: "/tmp/.hidden" keeps its name whole. A result that would be too long is an empty
// path, not a shortened one that could name some other file.
TEST(SideFile, NameIsCutAtTheLastDotOfTheFileNameOnly)
{
    // Five characters of folder and 500 letters make 505, so "ab" brings the path to 507 and "abc"
    // to 508.
    const std::wstring longName = L"/tmp/" + std::wstring(500, L'n');
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"/tmp/a.b/rec", L"/tmp/a.b/rec.exf"},
        {L"/tmp/a.b/rec.mov", L"/tmp/a.b/rec.exf"},
        {L"/tmp/rec.tar.mp4", L"/tmp/rec.tar.exf"},
        {L"rec", L"rec.exf"},
        {L"rec.mp4", L"rec.exf"},
        {L"/tmp/.hidden", L"/tmp/.hidden.exf"},
        // The recording is never its own side file.
        {L"/tmp/rec.exf", L"/tmp/rec.exf.exf"},
        // 507 characters and ".exf" still fit 511; one more does not.
        {longName + L"ab", longName + L"ab.exf"},
        {longName + L"abc", L""},
    };
    for (const auto& [path, side] : cases) {
        EXPECT_EQ(CFFCaptureMuxer::SideFilePath(path.c_str()), side) << std::string(path.begin(), path.end());
    }
}

// Tests the appending alone, without a muxer: a side file of 1000 known bytes goes behind four
// bytes already written to the output.
TEST(SideFile, AppendixIsASkipBoxWithTheBigEndianSizeAndTheBlock)
{
    const std::string media = testPath("media.bin");
    const std::string side = testPath("media.exf");
    const std::vector<uint8_t> block = patternBytes(1000, 3);
    SideFile sideFile;
    {
        // The handle closes at the end of this scope, which flushes the 1000 bytes to disk before
        // they are read for the appendix.
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(sideFile.Create(side), std::fclose);
        ASSERT_TRUE(file);
        ASSERT_EQ(std::fwrite(block.data(), 1, block.size(), file.get()), block.size());
    }
    // Nothing was in the way here, so the side file has the very name asked for.
    EXPECT_EQ(sideFile.Path(), side);
    AVIOContext* output = nullptr;
    ASSERT_GE(avio_open(&output, media.c_str(), AVIO_FLAG_WRITE), 0);
    const uint8_t head[] = {'h', 'e', 'a', 'd'};
    avio_write(output, head, sizeof head);
    EXPECT_EQ(AppendSideFile(output, sideFile), AppendResult::Appended);
    // A second time there is no side file left: nothing is appended.
    EXPECT_EQ(AppendSideFile(output, sideFile), AppendResult::NoSideFile);
    ASSERT_EQ(avio_closep(&output), 0);

    const std::vector<uint8_t> bytes = readFileBytes(media);
    ASSERT_EQ(bytes.size(), 4u + 8u + 1000u);
    const std::vector<uint8_t> box(bytes.begin() + 4, bytes.begin() + 12);
    // The size counts the 8 header bytes too: 1000 + 8 = 1008, which is 0x3F0, with the highest
    // byte first. The numbers inside a block are little-endian instead.
    EXPECT_EQ(box, (std::vector<uint8_t>{0x00, 0x00, 0x03, 0xF0, 's', 'k', 'i', 'p'}));
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 12, bytes.end()), block);
    EXPECT_FALSE(exists(side));
}

// Checks the offsets against the raw bytes of the file and not only through the parser. One event
// stream among two streams gives a header of 24 + 12 + 16 = 52 bytes, so the one-byte marker lies
// at 52 and the index starts at 53, both counted from the magic.
TEST(SideFile, ABlockFoundInTheMediaFileHasItsIndexAtItsOffsetFromTheMagic)
{
    const std::string path = testPath("index.mp4");
    Ref<CFFCaptureMuxer> muxer = makeMuxer(FourCC::CMP4, path);
    NewStream marks = newStream(muxer.get(), eventSetting(FourCC::Marker));
    NewStream video = newStream(muxer.get(), videoSetting(FourCC::MJPG, 30, 160, 120));
    ASSERT_EQ(muxer->Open(), S_OK);
    std::vector<uint8_t> jpeg = patternBytes(5000);
    MEDIA_FRAME frame = dataFrame(MEDIA_KIND_VIDEO, jpeg, 0);
    video.stream->WriteFrame(&frame, nullptr);
    std::vector<uint8_t> mark = {42};
    MEDIA_FRAME event = dataFrame(MEDIA_KIND_EVENT, mark, 77);
    marks.stream->WriteFrame(&event, nullptr);
    ASSERT_EQ(muxer->Close(), S_OK);

    const std::vector<uint8_t> file = readFileBytes(path);
    const std::optional<std::vector<uint8_t>> payload = findCptfInMedia(file);
    ASSERT_TRUE(payload);
    const std::optional<CptfBlock> block = parseCptf(*payload);
    ASSERT_TRUE(block);
    ASSERT_EQ(block->packets.size(), 1u);
    // The block is the file's last bytes, and its first index record names the marker.
    const std::size_t magic = file.size() - payload->size();
    // The subtraction above finds the magic only if nothing follows the block. Data after it would
    // shift the position, and the four bytes before it would no longer read 'skip'.
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + std::ptrdiff_t(magic - 4), file.begin() + std::ptrdiff_t(magic)),
              (std::vector<uint8_t>{'s', 'k', 'i', 'p'}));
    const uint8_t* record = file.data() + magic + block->indexOffset;
    // Put together by hand from the lowest byte up: 0, 1, 0, 0 gives 256, the id of the first
    // event stream.
    EXPECT_EQ(record[0] | record[1] << 8 | record[2] << 16 | record[3] << 24, 256);
    EXPECT_EQ(block->packets[0].payload, mark);
}
