/*
 * Supplies the inputs the compressor tests work on. One helper builds a media item in memory from
 * a length and stream rates; the other has ffmpeg encode a real clip from generated picture and
 * sound.
 */
#include "VideoCompressTestSupport.h"

#include "ConverterTestSupport.h"

#include "Questrel/IM_MediaItem.h"
#include "Questrel/ProgramInfo.h"
#include "Velmora/EncFormatMgr.h"
#include "Velmora/FormatItem.h"

#include "support/MediaFixtures.h"

namespace VideoCompressTestSupport {

std::shared_ptr<IM_MediaItem> discImageItem(double seconds, int64_t videoBitRate, int32_t outputAudioBitRate)
{
    auto program = ConverterTestSupport::sourceProgram(1280, 720, 25, videoBitRate, 128000);
    program->mediaLength = seconds;
    auto item = std::make_shared<IM_MediaItem>(program, nullptr);
    item->setMediaPath(QStringLiteral("/discs/movie.iso"));
    item->setFormatId(ConverterTestSupport::kMP4FormatId);
    if (const auto formats = ConverterTestSupport::formats()) {
        if (const auto format = formats->formatItemForID(ConverterTestSupport::kMP4FormatId)) {
            // Puts the MP4 format's default settings into the item's encode parameters. Without a
            // format catalogue, or without MP4 in it, this step is skipped and only the audio rate
            // below is set.
            format->getDefaultSettings(item->encodeParam());
        }
    }
    // Set after the defaults, so that the caller's rate is the one that stays.
    item->encodeParam()->audio.bitRate = outputAudioBitRate;
    return item;
}

QString noisyClip()
{
    // Both lavfi sources run for 10 s, and -shortest ends the file with the shorter stream.
    return MediaFixtures::madeWithFfmpeg(
        QStringLiteral("compressor-noisy-640x360-10s.mp4"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc=size=640x360:rate=25:duration=10,noise=alls=30:allf=t"), QStringLiteral("-f"),
         QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("sine=frequency=440:sample_rate=48000:duration=10"), QStringLiteral("-c:v"),
         QStringLiteral("libx264"), QStringLiteral("-b:v"), QStringLiteral("2M"), QStringLiteral("-pix_fmt"),
         QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"),
         QStringLiteral("128k"), QStringLiteral("-shortest")});
}

} // namespace VideoCompressTestSupport
