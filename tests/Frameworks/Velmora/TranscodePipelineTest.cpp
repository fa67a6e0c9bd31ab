/*
 * Runs the transcoding pipeline on small generated media and inspects the file it leaves. Helpers
 * build a job from sources and cut sections, run it with callbacks that record what was reported,
 * and measure the result through ffprobe, grabbed pictures and decoded sound. The pipeline writes
 * to the job's temporary name, so the checks read that file and not the final output name.
 * Expected times are in output time: sections are laid end to end in list order, whatever their
 * place in the source. Tests that expect success assert it before they open the file, as later
 * checks need a complete one.
 */
#include "Velmora/TranscodePipeline.h"
#include "Questrel/QVEditGraph.h"
#include "Questrel/QVFrameGrabber.h"
#include "Velmora/ConvertJob.h"
#include "Velmora/TranscodeControl.h"

#include "ConvertTestSupport.h"
#include "support/MediaFixtures.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTransform>

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cmath>

using ConvertTestSupport::ffmpeg;
using ConvertTestSupport::ffprobe;

namespace {

// Each test passes a name of its own and so gets its own directory, which matters to those that
// count the files left behind. A directory that is already there is used as it is.
QString folder(const QString& name)
{
    const QString path = TestHome::path() + QStringLiteral("/pipeline-") + name;
    QDir().mkpath(path);
    return path;
}

// An H.264/AAC MP4 job writing `name` in `where`; the pipeline writes the temporary file only.
ConvertJob mp4Job(const QString& where, const QString& name, int width, int height, double rate = 25.0)
{
    // Callers pass 0 for width and height when the picture is copied, and clear an encoder's name
    // to leave that kind of stream out.
    ConvertJob job;
    job.outputFile = where + QLatin1Char('/') + name;
    // "out.mp4" becomes ".out.mp4.part" beside the output. The leading dot makes it a hidden file,
    // so directory listings must ask for hidden entries to see it.
    job.temporaryFile = where + QStringLiteral("/.") + name + QStringLiteral(".part");
    // The container has to be named outright, as a file name ending in .part gives no extension to
    // guess it from.
    job.muxer = QStringLiteral("mp4");
    job.videoEncoder = QStringLiteral("libx264");
    job.audioEncoder = QStringLiteral("aac");
    job.encodeParam.video.width = width;
    job.encodeParam.video.height = height;
    job.encodeParam.video.frameRate = rate;
    job.encodeParam.video.bitRate = 400000;
    job.encodeParam.audio.sampleRate = 44100;
    job.encodeParam.audio.channels = 2;
    job.encodeParam.audio.bitRate = 96000;
    job.threads = 2;
    return job;
}

// The sections are taken by value and moved in, so a caller can pass a braced list directly.
ConvertJobSource source(const QString& path, std::vector<ConvertJobSection> sections)
{
    ConvertJobSource source;
    source.path = path;
    source.sections = std::move(sections);
    return source;
}

// A section with the cut in its chains, as the job builder writes them (source time kept), or
// with chains that restart their timestamps at 0.
ConvertJobSection cut(double start, double end, const QString& videoExtra = {}, bool restart = false)
{
    const QString s = QString::number(start);
    const QString e = QString::number(end);
    // The length is what the audio chain is padded and cut to; 2.5 to 3.5 gives 1.
    const QString l = QString::number(end - start);
    ConvertJobSection section;
    section.start = start;
    section.end = end;
    // The extra filters come after the cut and must bring their own leading comma. For 2.5 to 3.5
    // with restart the chain reads "trim=start=2.5:end=3.5,setpts=PTS-STARTPTS".
    section.videoFilter = QStringLiteral("trim=start=%1:end=%2").arg(s, e) +
                          (restart ? QStringLiteral(",setpts=PTS-STARTPTS") : QString()) + videoExtra;
    // The sound is cut, padded with silence up to the section's length and cut again to exactly
    // that length, so a source whose sound ends early still fills its section. The placeholders
    // are filled by number and not by position, which is why %4 can stand before %3.
    section.audioFilter = QStringLiteral("atrim=start=%1:end=%2%4,apad=whole_dur=%3,atrim=duration=%3")
                              .arg(s, e, l, restart ? QStringLiteral(",asetpts=PTS-STARTPTS") : QString());
    return section;
}

// What one run returned together with what its callbacks reported. The -1 in lastDone and
// lastTotal means that no progress call came, which a real report of 0 could not be mistaken for.
struct Outcome {
    TranscodePipeline::Result result;
    QString error;
    std::vector<int> filesDone;
    double lastDone = -1.0;
    double lastTotal = -1.0;
    bool progressWithinTotal = true;
    std::vector<bool> accelerated;
};

Outcome run(const ConvertJob& job, TranscodeControl* control = nullptr)
{
    // Used when the caller passes no control. A fresh one for each run means that a cancel in one
    // run cannot carry over to another.
    TranscodeControl own;
    Outcome outcome;
    TranscodePipeline::Callbacks callbacks;
    // The callbacks hold references to the local outcome, so they may be called only while the
    // pipeline's run() has not returned.
    callbacks.fileDone = [&](int index) { outcome.filesDone.push_back(index); };
    callbacks.accelerated = [&](bool on) { outcome.accelerated.push_back(on); };
    callbacks.progress = [&](double done, double total) {
        // Once a report falls outside 0 to total the flag stays false for the rest of the run. The
        // small margin absorbs rounding in the sums of section lengths.
        outcome.progressWithinTotal = outcome.progressWithinTotal && done >= 0.0 && done <= total + 1e-6;
        outcome.lastDone = done;
        outcome.lastTotal = total;
    };
    outcome.result = TranscodePipeline::run(job, control ? *control : own, callbacks, &outcome.error);
    return outcome;
}

QJsonArray streams(const QJsonObject& probe, const QString& type)
{
    // The streams keep the order in which ffprobe lists them, so at(0) is the first of its type in
    // the file.
    QJsonArray list;
    for (const QJsonValue& stream : probe.value(QStringLiteral("streams")).toArray()) {
        if (stream.toObject().value(QStringLiteral("codec_type")).toString() == type) {
            list.append(stream);
        }
    }
    return list;
}

double number(const QJsonObject& object, const char* key)
{
    // ffprobe writes durations and frame counts as JSON strings, so they go through text. A
    // missing key gives 0, and so would a true JSON number; width and height are such numbers and
    // are read with toInt() instead.
    return object.value(QLatin1String(key)).toString().toDouble();
}

double formatDuration(const QJsonObject& probe)
{
    return number(probe.value(QStringLiteral("format")).toObject(), "duration");
}

// Packets of one stream as ffprobe counts them: number and bytes.
std::pair<int, qint64> packets(const QString& path, const QString& selector)
{
    QProcess process;
    process.start(QStringLiteral("ffprobe"),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"), selector,
                   QStringLiteral("-show_entries"), QStringLiteral("packet=size"), QStringLiteral("-of"),
                   QStringLiteral("csv=p=0"), path});
    process.waitForFinished(30000);
    int count = 0;
    qint64 bytes = 0;
    // The output has one line for each packet, holding its size. Splitting leaves an empty piece
    // after the last line break, which must not count as a packet.
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        if (!line.trimmed().isEmpty()) {
            ++count;
            bytes += line.trimmed().toLongLong();
        }
    }
    return {count, bytes};
}

// Mean absolute difference of two pictures' grey levels over `area` (0-255).
double difference(const QImage& a, const QImage& b, QRect area = {})
{
    const QImage x = a.convertToFormat(QImage::Format_Grayscale8);
    // The second picture is stretched to the size of the first, so the area is always given in the
    // first picture's pixels.
    const QImage y = b.scaled(a.size()).convertToFormat(QImage::Format_Grayscale8);
    if (area.isNull()) {
        area = x.rect();
    }
    double sum = 0.0;
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence the
    // comparison with <=.
    for (int row = area.top(); row <= area.bottom(); ++row) {
        for (int column = area.left(); column <= area.right(); ++column) {
            sum += std::abs(int(x.constScanLine(row)[column]) - int(y.constScanLine(row)[column]));
        }
    }
    return sum / double(area.width() * area.height());
}

// Root mean square of the first audio stream over [from, to) seconds of output.
double loudness(const QString& path, double from, double to)
{
    // Decodes the file directly, without the code under test. The result is -1 when the file
    // cannot be opened or no samples fall into the range, which no real loudness can equal.
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, QFile::encodeName(path).constData(), nullptr, nullptr) < 0) {
        return -1.0;
    }
    avformat_find_stream_info(context, nullptr);
    const int index = av_find_best_stream(context, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    const AVCodec* codec = avcodec_find_decoder(context->streams[index]->codecpar->codec_id);
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(decoder, context->streams[index]->codecpar);
    // The decoder needs the stream's time base to give its frames timestamps in the same unit that
    // is used to place them below.
    decoder->pkt_timebase = context->streams[index]->time_base;
    avcodec_open2(decoder, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    double sum = 0.0;
    int64_t count = 0;
    // One packet may yield no frame or several, so the decoder is emptied after each packet that
    // is sent.
    auto take = [&] {
        while (avcodec_receive_frame(decoder, frame) >= 0) {
            const double at = double(frame->best_effort_timestamp) * av_q2d(context->streams[index]->time_base);
            // A frame counts as a whole by its start time, so the range is exact only to one
            // frame; 1024 samples at 44100 Hz are about 23 ms. Only planar float is measured, and
            // of that just the first channel.
            if (at >= from && at < to && frame->format == AV_SAMPLE_FMT_FLTP) {
                const auto* samples = reinterpret_cast<const float*>(frame->extended_data[0]);
                for (int i = 0; i < frame->nb_samples; ++i) {
                    sum += double(samples[i]) * samples[i];
                }
                count += frame->nb_samples;
            }
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(context, packet) >= 0) {
        if (packet->stream_index == index) {
            avcodec_send_packet(decoder, packet);
            take();
        }
        av_packet_unref(packet);
    }
    // An empty packet tells the decoder that the input has ended, which releases the frames it
    // still holds back.
    avcodec_send_packet(decoder, nullptr);
    take();
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&context);
    return count > 0 ? std::sqrt(sum / double(count)) : -1.0;
}

} // namespace

TEST(TranscodePipeline, SectionsComeOutInListOrderWithSoundAndPictureInStep)
{
    const QString input = MediaFixtures::videoWithAudio({160, 120}, 4.0);
    ASSERT_FALSE(input.isEmpty());
    const QString where = folder(QStringLiteral("sections"));
    // Both kinds of chain must give the same file: one passes on timestamps that start at 2.5 s
    // and then 0.5 s, the other starts each section at 0. Placing a section may therefore not rely
    // on the timestamps its chain delivers.
    for (const bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "chains restart their time" : "chains keep source time");
        ConvertJob job = mp4Job(where, restart ? QStringLiteral("restart.mp4") : QStringLiteral("out.mp4"), 160, 120);
        job.sources.push_back(source(input, {cut(2.5, 3.5, {}, restart), cut(0.5, 1.5, {}, restart)})); // later first
        job.accelerate = true; // no VAAPI here: the software encoder does it

        const Outcome outcome = run(job);
        ASSERT_EQ(outcome.result, TranscodePipeline::Result::Succeeded) << outcome.error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(job.outputFile)); // the task moves it into place, not the pipeline
        // Exactly one report is expected, and it says that the hardware was not used.
        EXPECT_EQ(outcome.accelerated, std::vector<bool>{false});
        EXPECT_EQ(outcome.filesDone, std::vector<int>{0});
        EXPECT_TRUE(outcome.progressWithinTotal);
        // Two sections of one second each, from a source four seconds long: the total counts what
        // is kept and not the source.
        EXPECT_DOUBLE_EQ(outcome.lastTotal, 2.0);
        EXPECT_NEAR(outcome.lastDone, 2.0, 0.1);

        const QJsonObject probe = ffprobe(job.temporaryFile);
        EXPECT_NEAR(formatDuration(probe), 2.0, 0.1);
        const QJsonObject video = streams(probe, QStringLiteral("video")).at(0).toObject();
        const QJsonObject audio = streams(probe, QStringLiteral("audio")).at(0).toObject();
        // Two seconds at 25 frames a second make 50 frames; one more or less is allowed for
        // rounding at the cuts.
        EXPECT_NEAR(number(video, "nb_frames"), 50, 1);
        EXPECT_NEAR(number(video, "duration"), number(audio, "duration"), 0.08); // within two frames

        // The first picture is the one at 2.5 s of the source; the one after the seam is at 0.5 s.
        const QImage first = QVFrameGrabber::grab(job.temporaryFile, 0.0);
        // The seam lies at 1.0 s and a frame lasts 0.04 s, so 1.02 falls in the middle of the
        // second section's first frame and away from its edges.
        const QImage seam = QVFrameGrabber::grab(job.temporaryFile, 1.02);
        const QImage at25 = QVFrameGrabber::grab(input, 2.5);
        const QImage at05 = QVFrameGrabber::grab(input, 0.5);
        ASSERT_FALSE(first.isNull());
        ASSERT_FALSE(seam.isNull());
        // Encoding changes the pixels, so the picture is not compared for equality; it only has to
        // be nearer to the right source moment than to the other one.
        EXPECT_LT(difference(first, at25), difference(first, at05));
        EXPECT_LT(difference(seam, at05), difference(seam, at25));
    }
}

TEST(TranscodePipeline, CropTurnAndWatermarkAreInThePicture)
{
    const QString input = MediaFixtures::videoWithAudio({320, 240}, 1.0);
    const QString where = folder(QStringLiteral("edits"));
    const QString mark = where + QStringLiteral("/mark.png");
    // At 10,20 the 40x30 mark covers columns 10 to 49 and rows 20 to 49, so the pixel read at
    // 30,35 is its centre, clear of edges blurred by compression.
    QImage red(40, 30, QImage::Format_ARGB32);
    red.fill(QColor(255, 0, 0));
    ASSERT_TRUE(red.save(mark));

    ConvertJob job = mp4Job(where, QStringLiteral("edits.mp4"), 120, 160);
    // The crop gives 160x120 and the quarter turn makes that 120x160, exactly the job's size. No
    // scaling is involved, so the mark keeps its place and the pixels can be compared directly.
    ConvertJobSource item = source(input, {cut(0.0, 1.0, QStringLiteral(",crop=160:120:0:0,transpose=clock"))});
    item.overlays.push_back({mark, 10, 20});
    job.sources.push_back(item);
    const Outcome outcome = run(job);
    ASSERT_EQ(outcome.result, TranscodePipeline::Result::Succeeded) << outcome.error.toStdString();

    const QJsonObject video = streams(ffprobe(job.temporaryFile), QStringLiteral("video")).at(0).toObject();
    EXPECT_EQ(video.value(QStringLiteral("width")).toInt(), 120);
    EXPECT_EQ(video.value(QStringLiteral("height")).toInt(), 160);

    const QImage output = QVFrameGrabber::grab(job.temporaryFile, 0.5).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(output.size(), QSize(120, 160));
    const QColor inside = output.pixelColor(30, 35);
    // Limits and not exact values, because the red goes through lossy compression and a change of
    // colour format.
    EXPECT_GT(inside.red(), 200);
    EXPECT_LT(inside.green(), 60);
    EXPECT_LT(inside.blue(), 60);
    // Away from the mark the picture is the source's top-left quarter turned clockwise.
    const QImage expected = QVFrameGrabber::grab(input, 0.5).copy(0, 0, 160, 120).transformed(QTransform().rotate(90));
    // The counter-check: a piece of the same size from the same corner, but not turned. The output
    // must be clearly nearer to the turned picture, by at least 10 grey levels, so a picture in
    // which both look alike cannot pass.
    const QImage unturned = QVFrameGrabber::grab(input, 0.5).copy(0, 0, 120, 160);
    // Starts at row 70, below the mark's last row of 49, so the watermark does not count in the
    // difference.
    const QRect away(0, 70, 120, 90);
    EXPECT_LT(difference(output, expected, away), 12.0);
    EXPECT_GT(difference(output, unturned, away), difference(output, expected, away) + 10.0);
}

TEST(TranscodePipeline, BurntInSubtitlesOfTheSourceShowWhenTheirLineIsDue)
{
    // The file's times start at 5 s; its one line runs from 1 s to 2 s of the picture.
    const QString where = folder(QStringLiteral("burnt"));
    TestHome::writeFile(where + QStringLiteral("/line.srt"), "1\n00:00:01,000 --> 00:00:02,000\nWWWWWWWW\n\n");
    const QString input = where + QStringLiteral("/late.mkv");
    // The picture is plain black, so any bright pixel must come from the subtitle. The offset of 5
    // s moves picture and subtitle alike, so the line is still due one second after the first
    // frame.
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "color=c=black:size=160x120:rate=25:duration=3", "-i", where + "/line.srt",
                        "-map", "0", "-map", "1", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:s", "srt",
                        "-output_ts_offset", "5", input}));
    ConvertJob job = mp4Job(where, QStringLiteral("burnt.mp4"), 160, 120);
    // The input has no sound, and without an audio encoder no sound stream is written.
    job.audioEncoder.clear();
    // The path goes into a filter string where characters such as colons and quotes have a
    // meaning, so it must be escaped. si=0 picks the first subtitle stream of the file.
    job.sources.push_back(source(
        input,
        {cut(0.0, 3.0, QStringLiteral(",subtitles=filename=%1:si=0").arg(QVEditGraph::escapeFilterValue(input)))}));
    const Outcome outcome = run(job);
    ASSERT_EQ(outcome.result, TranscodePipeline::Result::Succeeded) << outcome.error.toStdString();
    // Returns the highest grey level of the frame, so even a few pixels of text are enough to
    // show.
    const auto brightest = [&](double at) {
        const QImage frame = QVFrameGrabber::grab(job.temporaryFile, at).convertToFormat(QImage::Format_Grayscale8);
        int most = -1;
        for (int row = 0; row < frame.height(); ++row) {
            most = std::max(most,
                            int(*std::max_element(frame.constScanLine(row), frame.constScanLine(row) + frame.width())));
        }
        return most;
    };
    // One moment before the line, one inside it and one after it. A line shifted by the file's 5 s
    // start would be absent at 1.5, and one that stays on would still be bright at 2.5.
    EXPECT_LT(brightest(0.5), 60);
    EXPECT_GT(brightest(1.5), 150);
    EXPECT_LT(brightest(2.5), 60);
}

TEST(TranscodePipeline, StreamsThatCannotBeDecodedFailTheRun)
{
    const QString where = folder(QStringLiteral("undecodable"));
    const QString good = where + QStringLiteral("/good.mkv");
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=2", "-f", "lavfi", "-i",
                        "sine=duration=2", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "flac", good}));
    // The stream letter serves three times: as the selector for the damage, as the name of the
    // damaged file and, through that name, in the expected sentence.
    struct Case {
        const char* stream;
        const char* sentence;
    };
    for (const Case& c : {Case{"v", "The video of \"v.mkv\" could not be decoded."},
                          Case{"a", "The sound of \"a.mkv\" could not be decoded."}}) {
        SCOPED_TRACE(c.stream);
        // Every byte of every packet of that stream damaged.
        const QString bad = where + QLatin1Char('/') + QLatin1String(c.stream) + QStringLiteral(".mkv");
        // Both streams are copied and the damage is applied to one of them, so the other still
        // decodes. The run must fail all the same and name the right kind of stream, and not
        // deliver a file with half its content.
        ASSERT_TRUE(ffmpeg(
            {"-i", good, "-c", "copy", QStringLiteral("-bsf:%1").arg(QLatin1String(c.stream)), "noise=amount=1", bad}));
        ConvertJob job = mp4Job(where, QStringLiteral("out.mp4"), 160, 120);
        job.sources.push_back(source(bad, {cut(0.0, 2.0)}));
        const Outcome outcome = run(job);
        EXPECT_EQ(outcome.result, TranscodePipeline::Result::Failed);
        EXPECT_EQ(outcome.error, QLatin1String(c.sentence));
        // A source that failed must not be reported as done.
        EXPECT_TRUE(outcome.filesDone.empty());
    }
}

// A link another user planted at the temporary name is never written through, queued or fast start.
TEST(TranscodePipeline, APlantedLinkAtTheTemporaryNameIsNeverFollowed)
{
    const QString input = MediaFixtures::videoWithAudio({160, 120}, 1.0);
    const QString where = folder(QStringLiteral("planted"));
    const QString victim = where + QStringLiteral("/victim.txt");
    TestHome::writeFile(victim, "not to be touched");
    // Fast start is tried as well as the plain way, since both must refuse a name that is already
    // taken.
    for (const bool fastStart : {false, true}) {
        ConvertJob job = mp4Job(where, QStringLiteral("out.mp4"), 160, 120);
        job.fastStart = fastStart;
        job.sources.push_back(source(input, {cut(0.0, 1.0)}));
        // The link is made anew for each turn, because the end of the loop removes it.
        ASSERT_TRUE(QFile::link(victim, job.temporaryFile));
        const Outcome outcome = run(job);
        EXPECT_EQ(outcome.result, TranscodePipeline::Result::Failed);
        // "File exists" is the system's text for EEXIST, the error an exclusive create gives when
        // the name is taken, even if it is taken by a link.
        EXPECT_TRUE(outcome.error.contains(QStringLiteral("File exists"))) << qPrintable(outcome.error);
        QFile untouched(victim);
        ASSERT_TRUE(untouched.open(QIODevice::ReadOnly));
        // The content of the link's target shows whether anything was written through it; the
        // failed result alone would not prove that.
        EXPECT_EQ(untouched.readAll(), QByteArray("not to be touched"));
        EXPECT_TRUE(QFileInfo(job.temporaryFile).isSymLink()) << "someone else's link is left alone";
        // Removing a link deletes the link itself and not the file it points to, so the target is
        // there for the next turn.
        QFile::remove(job.temporaryFile);
    }
}

TEST(TranscodePipeline, CopiedStreamsKeepEveryPacketAndMixWithEncoding)
{
    const QString input = MediaFixtures::videoWithAudio({160, 120}, 2.0);
    const QString where = folder(QStringLiteral("copy"));
    // The whole length is taken from the file itself, so the copied section covers every packet.
    const double length = formatDuration(ffprobe(input));
    struct Case {
        const char* name;
        bool copyAudio;
    };
    for (const Case& c : {Case{"both.mp4", true}, Case{"mixed.mp4", false}}) {
        SCOPED_TRACE(c.name);
        // Size 0x0 is enough because the picture is copied and the encoder's settings are not
        // needed for it.
        ConvertJob job = mp4Job(where, QString::fromLatin1(c.name), 0, 0);
        // 48000 Hz mono differs on purpose from the source's 44100 Hz, so the rate found in the
        // output tells whether the sound was copied or encoded.
        job.encodeParam.audio.sampleRate = 48000;
        job.encodeParam.audio.channels = 1;
        // The filter chains are empty: copied packets are not decoded, so there is nothing for a
        // filter to work on. In the mixed case the sound is encoded without a chain of its own.
        ConvertJobSource item = source(input, {{0.0, length, {}, {}}});
        item.copyVideo = true;
        item.copyAudio = c.copyAudio;
        job.sources.push_back(item);
        const Outcome outcome = run(job);
        ASSERT_EQ(outcome.result, TranscodePipeline::Result::Succeeded) << outcome.error.toStdString();

        const QJsonObject in = streams(ffprobe(input), QStringLiteral("video")).at(0).toObject();
        const QJsonObject out = streams(ffprobe(job.temporaryFile), QStringLiteral("video")).at(0).toObject();
        for (const char* key : {"codec_name", "profile", "width", "height", "pix_fmt", "level", "r_frame_rate"}) {
            EXPECT_EQ(out.value(QLatin1String(key)), in.value(QLatin1String(key))) << key;
        }
        // The number of packets and the sum of their bytes must both match; encoding again would
        // hardly give the same byte count.
        EXPECT_EQ(packets(job.temporaryFile, QStringLiteral("v:0")), packets(input, QStringLiteral("v:0")));
        const QJsonObject audio = streams(ffprobe(job.temporaryFile), QStringLiteral("audio")).at(0).toObject();
        EXPECT_EQ(audio.value(QStringLiteral("sample_rate")).toString(),
                  c.copyAudio ? QStringLiteral("44100") : QStringLiteral("48000"));
        if (c.copyAudio) {
            EXPECT_EQ(packets(job.temporaryFile, QStringLiteral("a:0")), packets(input, QStringLiteral("a:0")));
        }
    }

    // The same source twice, copied: the second runs on after the first.
    ConvertJob twice = mp4Job(where, QStringLiteral("twice.mp4"), 0, 0);
    // The second source's timestamps start again at the beginning, so they have to be moved on by
    // the length of the first for the file to reach twice the duration.
    for (int i = 0; i < 2; ++i) {
        ConvertJobSource item = source(input, {{0.0, length, {}, {}}});
        item.copyVideo = item.copyAudio = true;
        twice.sources.push_back(item);
    }
    const Outcome merged = run(twice);
    ASSERT_EQ(merged.result, TranscodePipeline::Result::Succeeded) << merged.error.toStdString();
    EXPECT_NEAR(formatDuration(ffprobe(twice.temporaryFile)), 2 * length, 0.1);
    const auto once = packets(input, QStringLiteral("v:0"));
    // Nothing is lost or added at the join: twice the packets and twice the bytes of a single
    // copy.
    EXPECT_EQ(packets(twice.temporaryFile, QStringLiteral("v:0")), std::make_pair(2 * once.first, 2 * once.second));

    // A container that cannot hold the codec refuses the copy with a sentence and leaves nothing.
    ConvertJob wav = mp4Job(where, QStringLiteral("refused.wav"), 0, 0);
    wav.muxer = QStringLiteral("wav");
    // Without an audio encoder the copied picture is the sole stream, and WAV has no place for it.
    wav.audioEncoder.clear();
    ConvertJobSource item = source(input, {{0.0, length, {}, {}}});
    item.copyVideo = true;
    wav.sources.push_back(item);
    const Outcome refused = run(wav);
    EXPECT_EQ(refused.result, TranscodePipeline::Result::Failed);
    EXPECT_TRUE(refused.error.contains(QStringLiteral("cannot be copied"))) << refused.error.toStdString();
    // The refusal must not leave a begun temporary file behind.
    EXPECT_FALSE(QFileInfo::exists(wav.temporaryFile));
}

TEST(TranscodePipeline, UnlikeSourcesMergeAtTheJobsSizeAndRate)
{
    MediaFixtures::Request large;
    large.video = true;
    large.audio = false;
    large.size = {320, 240};
    large.frameRate = 30;
    large.seconds = 1.0;
    // The sources differ in size, frame rate and kinds of stream. In output time they lie at 0 to
    // 1.5, 1.5 to 2.5 and 2.5 to 3.5 s, which is where the moments checked below come from.
    const QString first = MediaFixtures::videoWithAudio({160, 120}, 1.5);
    const QString second = MediaFixtures::make(large);   // no sound: silence fills it
    const QString third = MediaFixtures::audioOnly(1.0); // no picture: black fills it
    ASSERT_FALSE(second.isEmpty());
    const QString where = folder(QStringLiteral("merge"));
    // 176x144 at 25 is the size of none of the sources, so the result has to follow the job and
    // not whichever source comes first.
    ConvertJob job = mp4Job(where, QStringLiteral("merged.mp4"), 176, 144, 25.0);
    job.sources.push_back(source(first, {cut(0.0, 1.5)}));
    job.sources.push_back(source(second, {cut(0.0, 1.0)}));
    job.sources.push_back(source(third, {cut(0.0, 1.0)}));

    const Outcome outcome = run(job);
    ASSERT_EQ(outcome.result, TranscodePipeline::Result::Succeeded) << outcome.error.toStdString();
    // One report for each source, in list order, including those whose sound or picture had to be
    // made up.
    EXPECT_EQ(outcome.filesDone, (std::vector<int>{0, 1, 2}));
    EXPECT_DOUBLE_EQ(outcome.lastTotal, 1.0); // the current source's length

    const QJsonObject probe = ffprobe(job.temporaryFile);
    EXPECT_NEAR(formatDuration(probe), 3.5, 0.1);
    const QJsonObject video = streams(probe, QStringLiteral("video")).at(0).toObject();
    const QJsonObject audio = streams(probe, QStringLiteral("audio")).at(0).toObject();
    EXPECT_EQ(video.value(QStringLiteral("width")).toInt(), 176);
    EXPECT_EQ(video.value(QStringLiteral("height")).toInt(), 144);
    EXPECT_EQ(video.value(QStringLiteral("r_frame_rate")).toString(), QStringLiteral("25/1"));
    // 3.5 s at 25 frames a second are 87.5 frames, so 86 to 89 are accepted.
    EXPECT_NEAR(number(video, "nb_frames"), 87.5, 1.5);
    EXPECT_NEAR(number(audio, "duration"), 3.5, 0.1);
    // Both ranges keep 0.2 s away from the joins at 1.5 and 2.5 s, so an audio frame lying across
    // a join does not disturb the measurement. The first range holds the first source's tone, the
    // second the silence put in for the source without sound.
    EXPECT_GT(loudness(job.temporaryFile, 0.2, 1.3), 0.05);
    EXPECT_LT(loudness(job.temporaryFile, 1.7, 2.3), 0.001);
    // 3.0 s is the middle of the source that has no picture, and the pixel is the centre of the
    // 176x144 frame. The limit of 30 allows for black that does not come back as exactly 0.
    const QImage black = QVFrameGrabber::grab(job.temporaryFile, 3.0).convertToFormat(QImage::Format_RGB32);
    EXPECT_LT(qGray(black.pixel(88, 72)), 30);
}

TEST(TranscodePipeline, SoundTracksKeepTheirOrderAndLanguagesOrGiveWayToReplacementSound)
{
    const QString where = folder(QStringLiteral("tracks"));
    const QString input = where + QStringLiteral("/two-tracks.mkv");
    // The streams are mapped in a fixed order: 0 is the picture, 1 the English tone and 2 the
    // French one. The numbers in audioStreamIds refer to these positions.
    ASSERT_TRUE(ffmpeg({"-f",
                        "lavfi",
                        "-i",
                        "testsrc=size=160x120:rate=25:duration=2",
                        "-f",
                        "lavfi",
                        "-i",
                        "sine=frequency=440:duration=2",
                        "-f",
                        "lavfi",
                        "-i",
                        "sine=frequency=880:duration=2",
                        "-map",
                        "0",
                        "-map",
                        "1",
                        "-map",
                        "2",
                        "-c:v",
                        "libx264",
                        "-pix_fmt",
                        "yuv420p",
                        "-c:a",
                        "aac",
                        "-metadata:s:a:0",
                        "language=eng",
                        "-metadata:s:a:1",
                        "language=fra",
                        input}));

    ConvertJob job = mp4Job(where, QStringLiteral("tracks.mp4"), 160, 120);
    ConvertJobSource item = source(input, {cut(0.0, 2.0)});
    // Asks for the tracks in reverse, so an output that merely kept the file's order would show
    // the languages the wrong way round.
    item.audioStreamIds = {2, 1};
    job.sources.push_back(item);
    Outcome outcome = run(job);
    ASSERT_EQ(outcome.result, TranscodePipeline::Result::Succeeded) << outcome.error.toStdString();
    const QJsonArray audio = streams(ffprobe(job.temporaryFile), QStringLiteral("audio"));
    // The entries are read by index below, so the count has to be right before going on.
    ASSERT_EQ(audio.size(), 2);
    EXPECT_EQ(audio.at(0)[QStringLiteral("tags")][QStringLiteral("language")].toString(), QStringLiteral("fra"));
    EXPECT_EQ(audio.at(1)[QStringLiteral("tags")][QStringLiteral("language")].toString(), QStringLiteral("eng"));
    for (const QJsonValue& track : audio) {
        EXPECT_NEAR(number(track.toObject(), "duration"), 2.0, 0.1);
    }

    // A replacement sound stands in for every track, from 0, quieter, then silence to the end.
    ConvertJob replaced = job;
    replaced.outputFile = where + QStringLiteral("/replaced.mp4");
    replaced.temporaryFile = where + QStringLiteral("/.replaced.mp4.part");
    replaced.replacementAudioPath = MediaFixtures::audioOnly(1.0);
    replaced.replacementAudioFilter = QStringLiteral("volume=0.5");
    outcome = run(replaced);
    ASSERT_EQ(outcome.result, TranscodePipeline::Result::Succeeded) << outcome.error.toStdString();
    const QJsonArray one = streams(ffprobe(replaced.temporaryFile), QStringLiteral("audio"));
    ASSERT_EQ(one.size(), 1);
    EXPECT_NEAR(number(one.at(0).toObject(), "duration"), 2.0, 0.1);
    // The replacement lasts one second. The range from 0.1 to 0.9 lies inside it, and the one from
    // 1.2 to 1.9 lies in the silence after it.
    const double sound = loudness(replaced.temporaryFile, 0.1, 0.9);
    EXPECT_GT(sound, 0.02);
    // volume=0.5 halves the loudness; the factor of 0.75 leaves room for encoding losses while
    // still telling half from full volume.
    EXPECT_LT(sound, loudness(job.temporaryFile, 0.1, 0.9) * 0.75);
    EXPECT_LT(loudness(replaced.temporaryFile, 1.2, 1.9), 0.001);
}

TEST(TranscodePipeline, MetadataChaptersArtworkFastStartAndVrReachTheFile)
{
    const QString where = folder(QStringLiteral("extras"));
    const QString chapters = where + QStringLiteral("/chapters.txt");
    // The time base is a thousandth of a second, so the three chapters cover one second each and
    // together fill the three-second picture.
    TestHome::writeFile(chapters, ";FFMETADATA1\n"
                                  "[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1000\ntitle=One\n"
                                  "[CHAPTER]\nTIMEBASE=1/1000\nSTART=1000\nEND=2000\ntitle=Two\n"
                                  "[CHAPTER]\nTIMEBASE=1/1000\nSTART=2000\nEND=3000\ntitle=Three\n");
    const QString input = where + QStringLiteral("/chaptered.mp4");
    // The chapter file is the third input, and -map_chapters 2 takes the chapters from it, as
    // inputs are counted from 0.
    ASSERT_TRUE(ffmpeg({"-f",
                        "lavfi",
                        "-i",
                        "testsrc=size=160x120:rate=25:duration=3",
                        "-f",
                        "lavfi",
                        "-i",
                        "sine=duration=3",
                        "-i",
                        chapters,
                        "-map",
                        "0",
                        "-map",
                        "1",
                        "-map_chapters",
                        "2",
                        "-c:v",
                        "libx264",
                        "-pix_fmt",
                        "yuv420p",
                        "-c:a",
                        "aac",
                        input}));
    const QString cover = where + QStringLiteral("/cover.png");
    QImage picture(32, 32, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(cover));

    ConvertJob job = mp4Job(where, QStringLiteral("extras.mp4"), 160, 120);
    // The first cut keeps halves of chapters One and Two, the second the end of Three, with 0.7 s
    // dropped in between. The output lasts 1.0 + 0.8 = 1.8 s.
    job.sources.push_back(source(input, {cut(0.5, 1.5), cut(2.2, 3.0)}));
    job.metadata = {{QStringLiteral("title"), QStringLiteral("A title")},
                    {QStringLiteral("artist"), QStringLiteral("Someone")}};
    job.artworkPath = cover;
    job.writeChapters = true;
    job.fastStart = true;
    // The 360 degree and stereo values are not visible in the picture; they are looked for as side
    // data of the video stream below.
    job.vrDegrees = 360;
    job.vrStereo = 1;
    const Outcome outcome = run(job);
    ASSERT_EQ(outcome.result, TranscodePipeline::Result::Succeeded) << outcome.error.toStdString();

    const QJsonObject probe = ffprobe(job.temporaryFile, {QStringLiteral("-show_chapters")});
    const QJsonObject tags = probe[QStringLiteral("format")][QStringLiteral("tags")].toObject();
    EXPECT_EQ(tags.value(QStringLiteral("title")).toString(), QStringLiteral("A title"));
    EXPECT_EQ(tags.value(QStringLiteral("artist")).toString(), QStringLiteral("Someone"));

    // One, Two, then Three; each cut to the kept stretches and placed in output time.
    const QJsonArray list = probe.value(QStringLiteral("chapters")).toArray();
    ASSERT_EQ(list.size(), 3);
    // One keeps 0.5 to 1.0 of the source and lands at 0 to 0.5; Two keeps 1.0 to 1.5 and lands at
    // 0.5 to 1.0. Three loses its first 0.2 s and, since the second section begins at 1.0 in the
    // output, runs from there to 1.8.
    const double starts[] = {0.0, 0.5, 1.0};
    const double ends[] = {0.5, 1.0, 1.8};
    const char* titles[] = {"One", "Two", "Three"};
    for (int i = 0; i < 3; ++i) {
        const QJsonObject chapter = list.at(i).toObject();
        EXPECT_NEAR(number(chapter, "start_time"), starts[i], 0.01);
        EXPECT_NEAR(number(chapter, "end_time"), ends[i], 0.01);
        EXPECT_EQ(chapter[QStringLiteral("tags")][QStringLiteral("title")].toString(), QLatin1String(titles[i]));
    }

    const QJsonArray video = streams(probe, QStringLiteral("video"));
    // MP4 artwork appears as a further video stream, so the file has two: the film and the cover.
    ASSERT_EQ(video.size(), 2);
    QStringList sideData;
    int attached = 0;
    for (const QJsonValue& stream : video) {
        // The disposition is 0 or 1, so the sum counts the covers and must be 1.
        attached += stream[QStringLiteral("disposition")][QStringLiteral("attached_pic")].toInt();
        for (const QJsonValue& entry : stream[QStringLiteral("side_data_list")].toArray()) {
            sideData << entry[QStringLiteral("side_data_type")].toString();
        }
    }
    EXPECT_EQ(attached, 1);
    EXPECT_TRUE(sideData.contains(QStringLiteral("Spherical Mapping"))) << sideData.join(',').toStdString();
    EXPECT_TRUE(sideData.contains(QStringLiteral("Stereo 3D"))) << sideData.join(',').toStdString();

    QFile file(job.temporaryFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_GE(bytes.indexOf("moov"), 0);
    // Fast start means that the index, the moov box, stands before the media data in mdat, so a
    // player can begin before it has the whole file. The check above rules out a missing moov, for
    // which indexOf gives -1.
    EXPECT_LT(bytes.indexOf("moov"), bytes.indexOf("mdat"));
}

TEST(TranscodePipeline, ImpossibleJobsFailAtOnceWithASentenceAndWriteNothing)
{
    const QString input = MediaFixtures::videoWithAudio();
    const QString where = folder(QStringLiteral("checks"));
    // The same file by another spelling: the path goes up out of its directory and back in, as in
    // /x/dir/../dir/file. Comparing the two texts would not notice that the output is the source.
    const QString spelt = QFileInfo(input).absolutePath() + QStringLiteral("/../") +
                          QFileInfo(QFileInfo(input).absolutePath()).fileName() + QLatin1Char('/') +
                          QFileInfo(input).fileName();
    // Each case takes a valid job and spoils one thing, so the failure can be traced to that one
    // change.
    struct Case {
        const char* name;
        std::function<void(ConvertJob&)> spoil;
    };
    const std::vector<Case> cases = {
        {"no sources", [](ConvertJob& job) { job.sources.clear(); }},
        {"no temporary file", [](ConvertJob& job) { job.temporaryFile.clear(); }},
        {"section ends at its start", [](ConvertJob& job) { job.sources[0].sections[0].end = 0.5; }},
        {"output is the source", [&](ConvertJob& job) { job.outputFile = spelt; }},
        {"temporary file is the output", [](ConvertJob& job) { job.temporaryFile = job.outputFile; }},
        {"output is the replacement sound", [&](ConvertJob& job) { job.replacementAudioPath = job.outputFile; }},
        {"no muxer", [](ConvertJob& job) { job.muxer.clear(); }},
        {"unknown muxer", [](ConvertJob& job) { job.muxer = QStringLiteral("no-such-container"); }},
        {"nothing to write",
         [](ConvertJob& job) {
             job.videoEncoder.clear();
             job.audioEncoder.clear();
         }},
        {"unknown encoder", [](ConvertJob& job) { job.videoEncoder = QStringLiteral("no-such-encoder"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConvertJob job = mp4Job(where, QStringLiteral("out.mp4"), 160, 120);
        // The source is added before spoil runs, because some cases reach into sources[0]. The
        // section runs from 0.5 to 0.9, so setting its end to 0.5 leaves it with no length.
        job.sources.push_back(source(input, {cut(0.5, 0.9)}));
        c.spoil(job);
        const Outcome outcome = run(job);
        EXPECT_EQ(outcome.result, TranscodePipeline::Result::Failed);
        // The message is meant for the user, so it must be a sentence with a full stop and not a
        // bare error code.
        EXPECT_TRUE(outcome.error.endsWith(QLatin1Char('.'))) << outcome.error.toStdString();
    }
    // Hidden files have to be included, as the temporary name starts with a dot and would
    // otherwise be overlooked. All the cases share the directory, so one look at the end covers
    // them all.
    EXPECT_TRUE(QDir(where).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // A cancel before the start stops the run and leaves no file either.
    ConvertJob job = mp4Job(where, QStringLiteral("out.mp4"), 160, 120);
    job.sources.push_back(source(input, {cut(0.0, 1.0)}));
    TranscodeControl control;
    // The control is cancelled before run() sees it, so the pipeline has to look at it before it
    // creates a file. The result is Cancelled and not Failed, which lets a caller tell the two
    // apart.
    control.cancel();
    EXPECT_EQ(run(job, &control).result, TranscodePipeline::Result::Cancelled);
    EXPECT_TRUE(QDir(where).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(TranscodePipeline, KeptAndExportedSubtitlesFollowTheSections)
{
    const QString where = folder(QStringLiteral("subtitles"));
    // The three lines are placed around the section from 1 to 3 s used below: the first crosses
    // its start, the second lies inside and the third comes after its end.
    TestHome::writeFile(where + QStringLiteral("/a.srt"), "1\n00:00:00,500 --> 00:00:01,500\nFirst\n\n"
                                                          "2\n00:00:02,000 --> 00:00:02,500\nSecond\n\n"
                                                          "3\n00:00:03,500 --> 00:00:03,900\nOutside\n\n");
    TestHome::writeFile(where + QStringLiteral("/b.srt"), "1\n00:00:01,200 --> 00:00:01,800\nZweite\n\n");
    const QString input = where + QStringLiteral("/subtitled.mkv");
    // The picture becomes stream 0, the English lines stream 1 and the German ones stream 2; there
    // is no sound. The numbers in keptSubtitles below are these positions.
    ASSERT_TRUE(ffmpeg({"-f",
                        "lavfi",
                        "-i",
                        "testsrc=size=160x120:rate=25:duration=4",
                        "-i",
                        where + "/a.srt",
                        "-i",
                        where + "/b.srt",
                        "-map",
                        "0",
                        "-map",
                        "1",
                        "-map",
                        "2",
                        "-c:v",
                        "libx264",
                        "-pix_fmt",
                        "yuv420p",
                        "-c:s",
                        "srt",
                        "-metadata:s:s:0",
                        "language=eng",
                        "-metadata:s:s:1",
                        "language=ger",
                        input}));
    // A file that cannot be opened gives an empty text, so a check for a line in it fails and no
    // separate test for existence is needed.
    const auto text = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };

    // Kept as mov_text in MP4, cut to the sections and placed in output time, and exported.
    ConvertJob job = mp4Job(where, QStringLiteral("kept.mp4"), 160, 120);
    job.subtitleEncoder = QStringLiteral("mov_text");
    job.exportSubtitles = true;
    // First runs from 0.5 to 1.5 s, is cut at the section's start and lands at 0 to 0.5. Second
    // moves from 2.0 to 2.5 to 1.0 to 1.5, and Outside is dropped.
    ConvertJobSource item = source(input, {cut(1.0, 3.0)});
    // The language is left empty here, and the output then carries the track's own tag, eng.
    item.keptSubtitles.push_back({input, 1, {}});
    job.sources.push_back(item);
    Outcome outcome = run(job);
    ASSERT_EQ(outcome.result, TranscodePipeline::Result::Succeeded) << outcome.error.toStdString();
    const QJsonArray kept = streams(ffprobe(job.temporaryFile), QStringLiteral("subtitle"));
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept.at(0)[QStringLiteral("codec_name")].toString(), QStringLiteral("mov_text"));
    EXPECT_EQ(kept.at(0)[QStringLiteral("tags")][QStringLiteral("language")].toString(), QStringLiteral("eng"));
    const QString extracted = where + QStringLiteral("/extracted.srt");
    ASSERT_TRUE(ffmpeg({"-i", job.temporaryFile, "-map", "0:s:0", extracted}));
    // The same lines are expected from the track inside the MP4 and from the exported file, whose
    // name is made of the output's base name and the language.
    for (const QString& path : {extracted, where + QStringLiteral("/kept.eng.srt")}) {
        SCOPED_TRACE(path.toStdString());
        const QString cues = text(path);
        EXPECT_TRUE(cues.contains(QStringLiteral("00:00:00,000 --> 00:00:00,500\nFirst"))) << cues.toStdString();
        EXPECT_TRUE(cues.contains(QStringLiteral("00:00:01,000 --> 00:00:01,500\nSecond"))) << cues.toStdString();
        EXPECT_FALSE(cues.contains(QStringLiteral("Outside")));
    }

    // Nothing kept: every text track of the source is exported, each under its language.
    ConvertJob mkv = mp4Job(where, QStringLiteral("plain.mkv"), 160, 120);
    mkv.muxer = QStringLiteral("matroska");
    mkv.exportSubtitles = true;
    // The section covers the whole source, so this time the third line is kept too and must appear
    // in the export.
    mkv.sources.push_back(source(input, {cut(0.0, 4.0)}));
    outcome = run(mkv);
    ASSERT_EQ(outcome.result, TranscodePipeline::Result::Succeeded) << outcome.error.toStdString();
    EXPECT_TRUE(streams(ffprobe(mkv.temporaryFile), QStringLiteral("subtitle")).isEmpty());
    EXPECT_TRUE(text(where + QStringLiteral("/plain.eng.srt")).contains(QStringLiteral("Outside")));
    EXPECT_TRUE(text(where + QStringLiteral("/plain.ger.srt")).contains(QStringLiteral("Zweite")));
    // Only the two outputs' own temporary files remain: the task moves those into place.
    EXPECT_EQ(QDir(where).entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden).size(), 2);

    // Exports never take the name of a file that is there: the user's own subtitles, or a file the
    // job reads. A tag that is no language stays out of the name.
    TestHome::writeFile(where + QStringLiteral("/own.eng.srt"), "mine");
    // This file has a double role: it is one of the job's inputs and it bears the very name that
    // an export without a language would take.
    TestHome::writeFile(where + QStringLiteral("/own.srt"), text(where + QStringLiteral("/a.srt")).toUtf8());
    ConvertJob own = mp4Job(where, QStringLiteral("own.mp4"), 160, 120);
    own.subtitleEncoder = QStringLiteral("mov_text");
    own.exportSubtitles = true;
    ConvertJobSource ownItem = source(input, {cut(0.0, 4.0)});
    ownItem.keptSubtitles.push_back({input, 99, {}}); // no such track: left out, the next keeps its own
    ownItem.keptSubtitles.push_back({input, 1, {}});
    // The text given as the language contains path parts. It must not reach the file name, or the
    // export would land in another directory.
    ownItem.keptSubtitles.push_back({where + QStringLiteral("/own.srt"), -1, QStringLiteral("../../x")});
    ownItem.keptSubtitles.push_back({input, 2, {}});
    own.sources.push_back(ownItem);
    outcome = run(own);
    ASSERT_EQ(outcome.result, TranscodePipeline::Result::Succeeded) << outcome.error.toStdString();
    // The English name is taken by the user's file, so the export gets a number before the
    // extension, own.eng.1.srt. In the same way the track without a usable language becomes
    // own.1.srt, while own.ger.srt was free.
    EXPECT_EQ(text(where + QStringLiteral("/own.eng.srt")), QStringLiteral("mine"));
    EXPECT_TRUE(text(where + QStringLiteral("/own.eng.1.srt")).contains(QStringLiteral("Outside")));
    EXPECT_EQ(text(where + QStringLiteral("/own.srt")), text(where + QStringLiteral("/a.srt")));
    EXPECT_TRUE(text(where + QStringLiteral("/own.1.srt")).contains(QStringLiteral("Second")));
    EXPECT_TRUE(text(where + QStringLiteral("/own.ger.srt")).contains(QStringLiteral("Zweite")));
    // The exports have temporary files of their own, and none may remain after a successful run.
    EXPECT_EQ(QDir(where).entryList({QStringLiteral("*.srt.*.part")}, QDir::Files | QDir::Hidden).size(), 0);
    EXPECT_TRUE(QDir(where).entryList({QStringLiteral("x*")}).isEmpty());

    // The same codec in and out: the subtitle packets are copied and the picture is whole.
    ConvertJob copied = mkv;
    copied.outputFile = where + QStringLiteral("/copied.mkv");
    copied.temporaryFile = where + QStringLiteral("/.copied.mkv.part");
    copied.exportSubtitles = false;
    copied.subtitleEncoder = QStringLiteral("srt");
    // The language given here wins over the track's own tag: the source says ger and the output
    // must say deu.
    copied.sources[0].keptSubtitles.push_back({input, 2, QStringLiteral("deu")});
    copied.artworkPath = where + QStringLiteral("/cover.png"); // Matroska keeps it as an attachment
    QImage cover(16, 16, QImage::Format_RGB32);
    cover.fill(Qt::green);
    ASSERT_TRUE(cover.save(copied.artworkPath));
    outcome = run(copied);
    ASSERT_EQ(outcome.result, TranscodePipeline::Result::Succeeded) << outcome.error.toStdString();
    // Matroska gives no frame count in its stream header, so ffprobe is told to decode and count.
    // Four seconds at 25 frames a second must give exactly 100.
    const QJsonObject probe = ffprobe(copied.temporaryFile, {QStringLiteral("-count_frames")});
    const QJsonArray subtitles = streams(probe, QStringLiteral("subtitle"));
    ASSERT_EQ(subtitles.size(), 1);
    EXPECT_EQ(subtitles.at(0)[QStringLiteral("codec_name")].toString(), QStringLiteral("subrip"));
    EXPECT_EQ(subtitles.at(0)[QStringLiteral("tags")][QStringLiteral("language")].toString(), QStringLiteral("deu"));
    EXPECT_EQ(number(streams(probe, QStringLiteral("video")).at(0).toObject(), "nb_read_frames"), 100);
    // The reader shows a picture attachment as a cover stream; its tags come from the attachment.
    int pictures = 0;
    for (const QJsonValue& stream : probe.value(QStringLiteral("streams")).toArray()) {
        const QJsonObject tags = stream[QStringLiteral("tags")].toObject();
        // The comparison yields 0 or 1, so the sum counts the streams that carry both the right
        // type and the right name.
        pictures += tags.value(QStringLiteral("mimetype")).toString() == QStringLiteral("image/png") &&
                    tags.value(QStringLiteral("filename")).toString() == QStringLiteral("cover.png");
    }
    EXPECT_EQ(pictures, 1);

    // A merged child whose track has another codec is encoded into the copied track, not copied.
    const QString styled = where + QStringLiteral("/styled.mkv");
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=2", "-i", where + "/b.srt", "-map",
                        "0", "-map", "1", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:s", "ass", styled}));
    // The first source gives a SubRip track that can be copied, and it sets the codec of the
    // output track. The second source's ASS lines have to fit into that same track.
    ConvertJob merged = copied;
    merged.outputFile = where + QStringLiteral("/merged.mkv");
    merged.temporaryFile = where + QStringLiteral("/.merged.mkv.part");
    merged.artworkPath.clear();
    merged.sources[0].sections = {cut(0.0, 1.0)};
    merged.sources[0].keptSubtitles = {{input, 1, {}}};
    ConvertJobSource child = source(styled, {cut(0.0, 2.0)});
    // The styled file has no sound, so its subtitle stream is number 1.
    child.keptSubtitles.push_back({styled, 1, {}});
    merged.sources.push_back(child);
    outcome = run(merged);
    ASSERT_EQ(outcome.result, TranscodePipeline::Result::Succeeded) << outcome.error.toStdString();
    const QString mergedCues = where + QStringLiteral("/merged.srt");
    ASSERT_TRUE(ffmpeg({"-i", merged.temporaryFile, "-map", "0:s:0", mergedCues}));
    const QString cues = text(mergedCues);
    // First is cut off at 1.0, the end of the first source's section. The second source begins
    // there, so its line from 1.2 to 1.8 is expected at 2.2 to 2.8.
    EXPECT_TRUE(cues.contains(QStringLiteral("00:00:00,500 --> 00:00:01,000\nFirst"))) << cues.toStdString();
    EXPECT_TRUE(cues.contains(QStringLiteral("00:00:02,200 --> 00:00:02,800\nZweite"))) << cues.toStdString();
    // ASS events carry the name of their style, here Default. The word would show up in the text
    // if the packets had been copied unchanged into the SubRip track.
    EXPECT_FALSE(cues.contains(QStringLiteral("Default"))) << cues.toStdString();
}
