#include "Questrel/TranscodeSource.h"
#include "Questrel/TranscodeDecoder.h"

#include "support/MediaFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using namespace QuestrelFF;

namespace {

struct OpenSource {
    std::atomic<bool> cancel{false};
    InterruptState interrupt;
    TranscodeSource source;
    TranscodeDecoder decoder;
    QString error;

    bool open(const QString& path)
    {
        interrupt.cancel = &cancel;
        TranscodeSource::Request request;
        request.path = path;
        if (!source.open(request, &interrupt, &error) || source.videoIndex() < 0) {
            return false;
        }
        const AVStream* stream = source.stream(source.videoIndex());
        return decoder.open(avcodec_find_decoder(stream->codecpar->codec_id), stream, source.startTime(), &error);
    }
};

} // namespace

// A transport stream's timestamps start well after zero. Read to its end, the source notes where
// each stream's data ends and the decoder times pictures from the file's first timestamp, as the
// sections and filters count: a cut measured from the container's zero would keep the wrong
// stretch. A section claiming more than the data holds ends where the data does.
TEST(TranscodeSource, ReadsAStreamWithAStartOffsetFromItsFirstTimestamp)
{
    MediaFixtures::Request request;
    request.audio = false;
    request.seconds = 2.0;
    request.extension = QStringLiteral("ts");
    const QString path = MediaFixtures::make(request);
    ASSERT_FALSE(path.isEmpty());
    OpenSource open;
    ASSERT_TRUE(open.open(path)) << qPrintable(open.error);
    ASSERT_GT(open.source.startTime(), 0);
    EXPECT_NEAR(open.source.length(), 2.0, 0.1);

    TranscodeSource::Reading reading;
    ASSERT_TRUE(open.source.seekTo(0.0, &reading, &open.error)) << qPrintable(open.error);
    Packet packet(av_packet_alloc());
    Frame frame(av_frame_alloc());
    const AVStream* stream = open.source.stream(open.source.videoIndex());
    std::vector<double> times;
    TranscodeSource::Read read;
    while ((read = open.source.read(reading, packet.get(), &open.error)) == TranscodeSource::Read::Packet) {
        if (packet->stream_index == open.source.videoIndex()) {
            ASSERT_TRUE(open.decoder.send(packet.get()));
            while (open.decoder.receive(frame.get()) == 0) {
                times.push_back(double(frame->pts) * av_q2d(stream->time_base));
                av_frame_unref(frame.get());
            }
        }
        av_packet_unref(packet.get());
    }
    ASSERT_EQ(read, TranscodeSource::Read::End) << qPrintable(open.error);
    open.decoder.send(nullptr);
    while (open.decoder.receive(frame.get()) == 0) {
        times.push_back(double(frame->pts) * av_q2d(stream->time_base));
        av_frame_unref(frame.get());
    }
    ASSERT_EQ(times.size(), 50u);
    EXPECT_NEAR(times.front(), 0.0, 0.001);
    EXPECT_NEAR(times.back(), 1.96, 0.001);
    EXPECT_EQ(open.decoder.framesOut(), 50);

    const std::vector<int> video{open.source.videoIndex()};
    EXPECT_NEAR(open.source.dataEnd(reading, 0.0, 6.0, video), 2.0, 0.05); // the file was cut short
    EXPECT_DOUBLE_EQ(open.source.dataEnd(reading, 0.0, 2.3, video), 2.3);  // within the slack: as claimed
    EXPECT_DOUBLE_EQ(open.source.dataEnd(reading, 0.0, 6.0, {}), 6.0);     // no stream read: nothing known
}

// Where the streams' data ends decides a cut-short section's end: streams ending close together
// were cut at one place and end with the first; far apart, the longer one really is longer.
TEST(TranscodeSource, ACutShortSectionEndsWhereItsStreamsDo)
{
    struct Case {
        const char* name;
        std::vector<double> streamEnds; // -1: nothing read of that stream
        double start;
        double claimed;
        double expected;
    };
    const Case cases[] = {
        {"interleaved streams cut together", {4.0, 5.5}, 0.0, 10.0, 4.0},
        {"streams of unlike length", {4.0, 7.0}, 0.0, 10.0, 7.0},
        {"a stream never read", {4.0, -1.0}, 0.0, 10.0, 4.0},
        {"every stream ends near the claim", {9.6, 9.7}, 0.0, 10.0, 10.0},
        {"nothing read inside the section", {2.0}, 3.0, 10.0, 3.001},
    };
    for (const Case& c : cases) {
        TranscodeSource::Reading reading;
        reading.streamReadEnd = c.streamEnds;
        std::vector<int> streams;
        for (size_t i = 0; i < c.streamEnds.size(); ++i) {
            streams.push_back(int(i));
        }
        EXPECT_NEAR(TranscodeSource().dataEnd(reading, c.start, c.claimed, streams), c.expected, 1e-9) << c.name;
    }
}
