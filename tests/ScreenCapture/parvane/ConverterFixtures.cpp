/*
 * Builds input files for the loss converter, runs the shipped library on them and records what it
 * reports. ffmpeg makes the media, and an event block, intact or deliberately damaged, can be
 * appended to it in a box of its own. A conversion loads the library, sets files, streams and
 * callback, starts, and blocks until the log sees an end code. The log is shared between the
 * thread that reports and the test that waits, so a mutex guards its calls.
 */
#include "ConverterFixtures.h"

#include "ComSupport/ComGuids.h"
#include "ComSupport/GuidText.h"
#include "ComSupport/IClassFactory.h"

#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

namespace {

// Lowest byte first: 0x01020304 is written as 04 03 02 01.
void put32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(uint8_t(value >> (8 * i)));
    }
}

void put64(std::vector<uint8_t>& out, uint64_t value)
{
    put32(out, uint32_t(value));
    put32(out, uint32_t(value >> 32));
}

// The first character goes into the lowest byte, so put32 writes the text in reading order. The
// inner casts keep a character above 0x7F from spreading its sign bit over the others. `text` must
// have at least four characters.
uint32_t fourcc(const char* text)
{
    return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 | uint32_t(uint8_t(text[2])) << 16 |
           uint32_t(uint8_t(text[3])) << 24;
}

} // namespace

TestBlock recordingBlock()
{
    TestBlock block;
    block.events = {{256, fourcc("keyb")}, {257, fourcc("mice")}};
    block.streams = {{256, 6}, {257, 0}, {0, 1}, {1, 0}};
    // Each 257 packet is 100 time units after its 256 partner. Its payload grows from 44 to 48
    // bytes and the fill byte changes each round, so a swapped or repeated packet shows.
    for (int i = 0; i < 5; ++i) {
        block.packets.push_back({256, int64_t(i) * 3000000, {uint8_t(0x10 + i), 0x4B, uint8_t(i)}});
        block.packets.push_back({257, int64_t(i) * 3000000 + 100, std::vector<uint8_t>(44 + i, uint8_t(0x20 + i))});
    }
    return block;
}

// Writes header, event table, stream table, payloads and then the index. For recordingBlock the
// tables end at byte 68, the payloads start at 80 and take 245 bytes, so the index starts at 325;
// ten entries of 32 bytes bring the block to 645.
std::vector<uint8_t> encodeBlock(const TestBlock& block)
{
    std::vector<uint8_t> out = {'C', 'P', 'T', 'F'};
    // `extraN` changes the written count alone; the entries that follow stay as many as before.
    put32(out, uint32_t(block.events.size()) + block.extraN);
    for (const TestBlock::Event& event : block.events) {
        put32(out, event.id);
        put32(out, event.fourcc);
        put32(out, 0);
    }
    put32(out, uint32_t(block.streams.size()));
    for (const TestBlock::Entry& entry : block.streams) {
        put32(out, entry.index);
        put32(out, entry.type);
    }
    // The index offset is not known until the payloads are written, so 12 bytes are reserved here
    // and filled in at the end.
    const std::size_t patch = out.size();
    put64(out, 0);
    put32(out, 0);
    std::vector<uint64_t> positions;
    for (const TestBlock::Packet& packet : block.packets) {
        // Positions count from the start of the block, not of the file it is appended to.
        positions.push_back(out.size());
        out.insert(out.end(), packet.payload.begin(), packet.payload.end());
    }
    const uint64_t indexOffset = out.size();
    for (std::size_t i = 0; i < block.packets.size(); ++i) {
        const TestBlock::Packet& packet = block.packets[i];
        // Just the first packet can be damaged. A negative `firstPacketId` means keep its own id,
        // which leaves 0 usable as a replacement.
        put32(out, i == 0 && block.firstPacketId >= 0 ? uint32_t(block.firstPacketId) : packet.id);
        put32(out, 0);
        put64(out, positions[i] + (i == 0 ? block.extraFirstPosition : 0));
        put64(out, uint64_t(packet.pts));
        put32(out, uint32_t(packet.payload.size()));
        put32(out, 0);
    }
    std::vector<uint8_t> fields;
    put64(fields, indexOffset + block.extraIndexOffset);
    put32(fields, uint32_t(block.packets.size()));
    // Overwrites the reserved bytes in place; inserting them would shift the payloads and make the
    // stored positions wrong.
    std::copy(fields.begin(), fields.end(), out.begin() + std::ptrdiff_t(patch));
    return out;
}

void appendBlock(const std::string& path, const TestBlock& block)
{
    const std::vector<uint8_t> bytes = encodeBlock(block);
    // The size of an MP4 box includes its own 8-byte header, so a block of 645 bytes gives 653. It
    // is written highest byte first, unlike the fields inside the block.
    const uint32_t boxSize = uint32_t(bytes.size() + 8) + block.extraBoxSize;
    const uint8_t header[8] = {
        uint8_t(boxSize >> 24), uint8_t(boxSize >> 16), uint8_t(boxSize >> 8), uint8_t(boxSize), 's', 'k', 'i', 'p'};
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string makeMediaFile(const std::string& name)
{
    const std::string path = testPath(name);
    // `-g 30` at 30 fps puts key frames at most one second apart, so the 2 s video has more than
    // one.
    const std::string command =
        "ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=160x120:rate=30 -f lavfi -i "
        "sine=frequency=440:sample_rate=44100 -t 2 -c:v libx264 -pix_fmt yuv420p -g 30 -c:a aac "
        "-video_track_timescale 10000000 '" +
        path + "'";
    return std::system(command.c_str()) == 0 ? path : std::string();
}

ICaptureLossConverter* createShippedConverter()
{
    // Loaded once and kept open, because converters handed out earlier still run code from it.
    static void* library = dlopen(PARVANE_BUILT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    EXPECT_TRUE(library) << dlerror();
    // EXPECT does not end the function, and ASSERT cannot be used in one that returns a value, so
    // each failure needs its own return.
    if (!library) {
        return nullptr;
    }
    using GetClassObject = HRESULT (*)(const _GUID&, const _GUID&, void**);
    const auto getClassObject = reinterpret_cast<GetClassObject>(dlsym(library, "DllGetClassObject"));
    const auto* clsid = static_cast<const _GUID*>(dlsym(library, "CLSID_CCaptureLossConverter"));
    EXPECT_TRUE(getClassObject && clsid);
    if (!getClassObject || !clsid) {
        return nullptr;
    }
    constexpr _GUID iidClassFactory = ComGuidText::fromLiteral(ComGuidText::IID_IClassFactory);
    constexpr _GUID iidConverter = ComGuidText::fromLiteral(ComGuidText::IID_ICaptureLossConverter);
    IClassFactory* factory = nullptr;
    EXPECT_EQ(getClassObject(*clsid, iidClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    if (!factory) {
        return nullptr;
    }
    ICaptureLossConverter* converter = nullptr;
    EXPECT_EQ(factory->CreateInstance(nullptr, iidConverter, reinterpret_cast<void**>(&converter)), S_OK);
    factory->Release();
    return converter;
}

// Code 2 counts as progress, and 3 or 4 as the end of the conversion. `user` must be the log given
// to SetCallback.
int ConversionLog::callback(void* user, unsigned int code, long value, long)
{
    auto* log = static_cast<ConversionLog*>(user);
    {
        std::lock_guard lock(log->m_mutex);
        // Pauses once, and not at 100, where nothing is left to hold up. The mutex is held
        // meanwhile, so Pause must not wait for another callback. The call is recorded after the
        // pause, so a waiter that sees it knows Pause has returned.
        if (code == 2 && log->pauseOnProgress && value < 100) {
            log->pauseOnProgress->Pause();
            log->pauseOnProgress = nullptr;
        }
        log->m_calls.push_back({code, value});
    }
    log->m_changed.notify_all();
    return 0;
}

bool ConversionLog::waitForEnd()
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::seconds(60), [this] {
        // Looks at the last call alone, so an end code followed by another call would be missed.
        return !m_calls.empty() && (m_calls.back().code == 3 || m_calls.back().code == 4);
    });
}

bool ConversionLog::waitForProgress()
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::seconds(60), [this] {
        for (const Call& call : m_calls) {
            // An end code counts too, so a conversion that finishes without progress does not hold
            // the test for 60 seconds.
            if (call.code == 2 || call.code == 3 || call.code == 4) {
                return true;
            }
        }
        return false;
    });
}

std::vector<ConversionLog::Call> ConversionLog::calls() const
{
    // Returns a copy made under the lock, since callbacks may still be adding calls.
    std::lock_guard lock(m_mutex);
    return m_calls;
}

std::vector<ConversionLog::Call> convert(const std::string& input, const std::string& output,
                                         const std::vector<int>& selection)
{
    ICaptureLossConverter* converter = createShippedConverter();
    if (!converter) {
        return {};
    }
    ConversionLog log;
    std::wstring in = wideOf(input);
    std::wstring out = wideOf(output);
    EXPECT_EQ(converter->SetInputFile(in.data()), S_OK);
    EXPECT_EQ(converter->SetOutputFile(out.data()), S_OK);
    for (const int index : selection) {
        EXPECT_EQ(converter->SelectStream(index), S_OK);
    }
    // Set before Start so that no early call is lost.
    converter->SetCallback(&log, &ConversionLog::callback);
    EXPECT_EQ(converter->Start(), S_OK);
    EXPECT_TRUE(log.waitForEnd());
    // The converter holds a pointer to the local `log`, so it is released before `log` goes out of
    // scope.
    converter->Release();
    return log.calls();
}
