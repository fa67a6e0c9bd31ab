#include "Velmora/TranscodeOutput.h"

#include "support/FullFileSystem.h"
#include "support/TestHome.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <QByteArray>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

constexpr int kPacketBytes = 4 << 20;
constexpr int kPackets = 8;

// Writes kPackets raw packets into `path` through a write-behind, then finishes: the code
// finish() returned.
int writeAndFinish(TranscodeOutput& output, const QString& path)
{
    if (avformat_alloc_output_context2(&output.context, nullptr, "rawvideo", nullptr) < 0) {
        return AVERROR(ENOMEM);
    }
    AVStream* stream = avformat_new_stream(output.context, nullptr);
    if (!stream) {
        return AVERROR(ENOMEM);
    }
    stream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    stream->codecpar->codec_id = AV_CODEC_ID_RAWVIDEO;
    stream->codecpar->format = AV_PIX_FMT_GRAY8;
    stream->codecpar->width = 2048; // a packet a frame
    stream->codecpar->height = kPacketBytes / 2048;
    stream->time_base = {1, 25};
    output.writer = std::make_unique<TranscodeWriteBehind>(TranscodeWriteBehind::Mode::Direct);
    if (const int opened = output.writer->open(path); opened < 0) {
        return opened;
    }
    output.context->pb = output.writer->context();
    output.path = path;
    if (const int header = avformat_write_header(output.context, nullptr); header < 0) {
        return header;
    }
    const QByteArray bytes(kPacketBytes, '\x5a');
    for (int i = 0; i < kPackets; ++i) {
        AVPacket* packet = av_packet_alloc();
        av_new_packet(packet, kPacketBytes);
        memcpy(packet->data, bytes.constData(), kPacketBytes);
        packet->pts = packet->dts = i;
        av_write_frame(output.context, packet); // a refused write shows at the finish
        av_packet_free(&packet);
    }
    return output.finish();
}

} // namespace

// One finish for trailer, flush and close: a complete file stays once kept; a write the disk
// refused fails the finish with its code, and the file goes with the output.
TEST(TranscodeOutput, FinishReportsTheFirstErrorAndAFailedFileIsRemoved)
{
    const QString kept = TestHome::path() + QStringLiteral("/kept.raw");
    {
        TranscodeOutput output;
        EXPECT_EQ(writeAndFinish(output, kept), 0);
        output.keep = true;
    }
    EXPECT_EQ(QFileInfo(kept).size(), qint64(kPacketBytes) * kPackets);

    FullFileSystem disk;
    if (!disk.isMounted()) {
        GTEST_SKIP() << "no small file system to fill: " << qPrintable(disk.reason());
    }
    ASSERT_TRUE(disk.fill());
    const QString refused = disk.path() + QStringLiteral("/refused.raw");
    {
        TranscodeOutput output;
        EXPECT_EQ(writeAndFinish(output, refused), AVERROR(ENOSPC));
    }
    EXPECT_FALSE(QFileInfo::exists(refused));
}
