/*
 * Drives the real ffmpeg and ffprobe programs over the formats the catalogue offers. Each format
 * becomes a Job holding its arguments, output path and process, and one scheduling lambda runs the
 * list twice: first to encode generated picture and sound, then to probe the files written. The
 * two passes share the jobs vector, and a failure text set in the first pass keeps that job out of
 * the second. Failures are gathered in the jobs and reported together at the end, so one broken
 * format does not hide the others.
 */
#include "VelmoraTestSupport.h"

#include "Velmora/FormatCatalogue.h"
#include "Velmora/FormatItem.h"

#include "support/TestHome.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using namespace VelmoraTestSupport;

namespace {

// One format's way through both passes. The process sits behind a unique_ptr because QProcess can
// be neither copied nor moved, while the jobs are moved into a vector. An empty failure text means
// that nothing has gone wrong so far.
struct Job {
    std::shared_ptr<FormatItem> format;
    QStringList arguments;
    QString output;
    std::unique_ptr<QProcess> process;
    QString failure;
};

// Tiny frames keep the run short wherever the format lets the size change.
tagEncodeParamEx testRecord(const FormatCatalogue& catalogue, const FormatItem& format)
{
    tagEncodeParamEx param;
    format.getDefaultSettings(&param);
    // The settings query takes a pointer and may adjust the record it is given, so it gets a copy
    // and the defaults in param stay as the format wrote them.
    tagEncodeParamEx probe = param;
    const FormatSettingsLists lists = format.getSettingsListsWithEncoderParam(&probe);
    if (param.VideoDisable == 0 && lists.customResolution) {
        const FormatCodecInfo* codec = catalogue.codec(param.video.fourCC);
        // The size is 176x144 unless the codec's minimum is larger in either direction; a codec
        // with a minimum width of 256 would get 256 here. Formats without a custom resolution keep
        // their default size.
        param.video.width = std::max(176, codec->minWidth);
        param.video.height = std::max(144, codec->minHeight);
    }
    return param;
}

} // namespace

// Every format the catalogue offers writes one second of picture and sound on this machine, with
// its own default record, encoder, options and muxer.
TEST(FormatEncode, EveryOfferedFormatEncodesOneSecond)
{
    const auto catalogue = shippedCatalogueLoaded();
    ASSERT_TRUE(catalogue);
    const QString folder = TestHome::path() + QStringLiteral("/encode");
    ASSERT_TRUE(QDir().mkpath(folder));

    std::vector<Job> jobs;
    for (const auto& format : catalogue->items()) {
        const tagEncodeParamEx param = testRecord(*catalogue, *format);
        const QStringList output = format->ffmpegOutputArguments(param);
        Job job;
        job.format = format;
        job.output = QStringLiteral("%1/%2%3").arg(folder).arg(format->iD()).arg(format->formatExt());
        // A format without arguments still becomes a job, so it counts towards the total and is
        // named in the final report instead of vanishing.
        if (output.isEmpty()) {
            job.failure = QStringLiteral("no arguments");
            jobs.push_back(std::move(job));
            continue;
        }
        // With the log level at error, standard error holds little but the reason for a failure,
        // which is later taken over as the job's failure text. Without -nostdin ffmpeg would read
        // the test's own standard input.
        job.arguments << QStringLiteral("-hide_banner") << QStringLiteral("-nostdin") << QStringLiteral("-loglevel")
                      << QStringLiteral("error") << QStringLiteral("-threads") << QStringLiteral("1");
        if (param.VideoDisable == 0) {
            // A default frame rate of 0 names no usable rate for the generated picture, so 25
            // stands in for it.
            job.arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
                          << QStringLiteral("testsrc=size=%1x%2:rate=%3:duration=1")
                                 .arg(param.video.width)
                                 .arg(param.video.height)
                                 .arg(param.video.frameRate > 0 ? param.video.frameRate : 25);
        }
        job.arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
                      << QStringLiteral("sine=frequency=440:sample_rate=48000:duration=1");
        // ffmpeg applies output options to the file name that follows them, so the format's
        // arguments and -t must stand after the inputs and before the output path.
        job.arguments << output << QStringLiteral("-t") << QStringLiteral("1") << QStringLiteral("-y") << job.output;
        jobs.push_back(std::move(job));
    }
    ASSERT_GE(jobs.size(), 180u);

    // A bounded number of tools at a time; `done` reads the finished process.
    const int parallel = std::max(2, QThread::idealThreadCount());
    // Walks the jobs with a sliding window: fill up to the limit, wait for the oldest, judge it,
    // fill again. A later process that ends early keeps its place in the window until its turn
    // comes. The pointers in running stay valid because the jobs vector no longer grows.
    auto runAll = [&](const std::function<bool(Job&)>& start, const std::function<void(Job&)>& done) {
        size_t next = 0;
        std::vector<Job*> running;
        while (next < jobs.size() || !running.empty()) {
            while (next < jobs.size() && int(running.size()) < parallel) {
                Job& job = jobs[next++];
                // In the probing pass this skips jobs whose encode failed, so their first failure
                // text is kept.
                if (!job.failure.isEmpty() || !start(job)) {
                    continue;
                }
                running.push_back(&job);
            }
            // The inner loop leaves the window empty only when no jobs are left to start, so this
            // continue leads to the end of the outer loop.
            if (running.empty()) {
                continue;
            }
            Job& job = *running.front();
            running.erase(running.begin());
            QProcess& process = *job.process;
            if (!process.waitForFinished(120000)) {
                // The second wait collects the killed process before its QProcess is replaced or
                // destroyed.
                process.kill();
                process.waitForFinished();
                job.failure = QStringLiteral("timed out");
            } else if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
                job.failure = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
            } else {
                done(job);
            }
        }
    };
    auto launch = [](Job& job, const QString& program, const QStringList& arguments) {
        // In the second pass this replaces the finished ffmpeg process of the first. A program
        // that cannot start is not noticed here; it shows when runAll waits for it.
        job.process = std::make_unique<QProcess>();
        job.process->start(program, arguments);
        return true;
    };
    runAll([&](Job& job) { return launch(job, QStringLiteral("ffmpeg"), job.arguments); },
           [](Job& job) {
               if (QFileInfo(job.output).size() <= 0) {
                   job.failure = QStringLiteral("empty output");
               }
           });
    // The file really holds the format's codecs.
    runAll(
        [&](Job& job) {
            return launch(job, QStringLiteral("ffprobe"),
                          {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                           QStringLiteral("stream=codec_type,codec_name"), QStringLiteral("-of"),
                           QStringLiteral("csv=p=0"), job.output});
        },
        [&](Job& job) {
            // Builds the same record as the encoding pass did, so the expected codecs are those
            // that were asked for.
            const tagEncodeParamEx param = testRecord(*catalogue, *job.format);
            QStringList expected;
            if (param.VideoDisable == 0) {
                expected.append(catalogue->codec(param.video.fourCC)->codec + QStringLiteral(",video"));
            }
            const FormatCodecInfo* audio = catalogue->codec(param.audio.fourCC);
            // A container may have its own entry for the audio codec; without one, the codec's
            // general name is expected.
            expected.append(audio->containerEncoders.value(job.format->container(), audio->codec) +
                            QStringLiteral(",audio"));
            QStringList found =
                QString::fromLatin1(job.process->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            // Program sections repeat the streams; navigation and data streams do not count.
            for (QString& line : found) {
                // Keeps the first two fields, codec name and type, so a line with more fields
                // after them still compares equal to a text such as "h264,video".
                line = line.trimmed().section(QLatin1Char(','), 0, 1);
            }
            found.removeIf([](const QString& line) {
                return !line.endsWith(QLatin1String(",video")) && !line.endsWith(QLatin1String(",audio"));
            });
            found.removeDuplicates();
            // Both lists are sorted because the order of streams in the file is not what is
            // tested.
            found.sort();
            expected.sort();
            if (found != expected) {
                job.failure = QStringLiteral("streams %1, expected %2")
                                  .arg(found.join(QLatin1Char(' ')), expected.join(QLatin1Char(' ')));
            }
        });
    for (const Job& job : jobs) {
        EXPECT_TRUE(job.failure.isEmpty())
            << job.format->iD() << " \"" << qPrintable(job.format->title()) << "\": " << qPrintable(job.failure)
            << "\n  ffmpeg " << qPrintable(job.arguments.join(QLatin1Char(' ')));
    }
}
