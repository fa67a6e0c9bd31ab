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
#include <memory>
#include <vector>

using namespace VelmoraTestSupport;

namespace {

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
    tagEncodeParamEx probe = param;
    const FormatSettingsLists lists = format.getSettingsListsWithEncoderParam(&probe);
    if (param.VideoDisable == 0 && lists.customResolution) {
        const FormatCodecInfo* codec = catalogue.codec(param.video.fourCC);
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
        if (output.isEmpty()) {
            job.failure = QStringLiteral("no arguments");
            jobs.push_back(std::move(job));
            continue;
        }
        job.arguments << QStringLiteral("-hide_banner") << QStringLiteral("-nostdin") << QStringLiteral("-loglevel")
                      << QStringLiteral("error") << QStringLiteral("-threads") << QStringLiteral("1");
        if (param.VideoDisable == 0) {
            job.arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
                          << QStringLiteral("testsrc=size=%1x%2:rate=%3:duration=1")
                                 .arg(param.video.width)
                                 .arg(param.video.height)
                                 .arg(param.video.frameRate > 0 ? param.video.frameRate : 25);
        }
        job.arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
                      << QStringLiteral("sine=frequency=440:sample_rate=48000:duration=1");
        job.arguments << output << QStringLiteral("-t") << QStringLiteral("1") << QStringLiteral("-y") << job.output;
        jobs.push_back(std::move(job));
    }
    ASSERT_GE(jobs.size(), 180u);

    // A bounded number of encoders at a time.
    const int parallel = std::max(2, QThread::idealThreadCount());
    size_t next = 0;
    std::vector<Job*> running;
    auto finish = [](Job& job) {
        QProcess& process = *job.process;
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            job.failure = QStringLiteral("timed out");
        } else if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            job.failure = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        } else if (QFileInfo(job.output).size() <= 0) {
            job.failure = QStringLiteral("empty output");
        }
    };
    while (next < jobs.size() || !running.empty()) {
        while (next < jobs.size() && int(running.size()) < parallel) {
            Job& job = jobs[next++];
            if (!job.failure.isEmpty()) {
                continue;
            }
            job.process = std::make_unique<QProcess>();
            job.process->setProcessChannelMode(QProcess::SeparateChannels);
            job.process->start(QStringLiteral("ffmpeg"), job.arguments);
            running.push_back(&job);
        }
        if (!running.empty()) {
            finish(*running.front());
            running.erase(running.begin());
        }
    }
    for (const Job& job : jobs) {
        EXPECT_TRUE(job.failure.isEmpty())
            << job.format->iD() << " \"" << qPrintable(job.format->title()) << "\": " << qPrintable(job.failure)
            << "\n  ffmpeg " << qPrintable(job.arguments.join(QLatin1Char(' ')));
    }
}
