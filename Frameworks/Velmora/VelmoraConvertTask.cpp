#include "Velmora/VelmoraConvertTask.h"

#include "Basterra/IM_Logger.h"
#include "Platform/MainQueue.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVCodecTable.h"
#include "Questrel/QVContainerTable.h"
#include "Velmora/EncFormatMgr.h"
#include "Velmora/FormatCatalogue.h"
#include "Velmora/IM_ConvertTaskDelegate.h"
#include "Velmora/TranscodeControl.h"
#include "Velmora/TranscodePipeline.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRandomGenerator>

#include <cmath>
#include <cstdio>

namespace {

// The FFmpeg names of the record's container and codecs: the catalogue's when it is loaded.
void setFormatNames(ConvertJob& job)
{
    const tagEncodeParamEx& param = job.encodeParam;
    EncFormatMgr* manager = EncFormatMgr::sharedManager();
    const FormatCatalogue* catalogue = manager && manager->isLoaded() ? manager->catalogue().get() : nullptr;
    const FormatContainerInfo* container = catalogue ? catalogue->container(param.containerFourCC) : nullptr;
    const QVContainerEntry* entry = QVContainerTable::entryForFourCC(param.containerFourCC);
    job.muxer = container ? container->muxer : entry ? QString::fromLatin1(entry->muxer) : QString();
    auto encoder = [&](uint32_t fourCC) {
        const FormatCodecInfo* info = catalogue ? catalogue->codec(fourCC) : nullptr;
        if (info && info->isAvailable()) {
            return info->availableEncoder;
        }
        const QVCodecEntry* codec = QVCodecTable::entryForFourCC(fourCC);
        const AVCodecDescriptor* descriptor = codec ? avcodec_descriptor_get_by_name(codec->ffmpegName) : nullptr;
        const AVCodec* found = descriptor ? avcodec_find_encoder(descriptor->id) : nullptr;
        return found ? QString::fromLatin1(found->name) : QString();
    };
    job.videoEncoder = param.VideoDisable == 0 && param.video.fourCC ? encoder(param.video.fourCC) : QString();
    job.audioEncoder = param.AudioDisable == 0 && param.audio.fourCC ? encoder(param.audio.fourCC) : QString();
}

} // namespace

VelmoraConvertTask::VelmoraConvertTask(std::shared_ptr<IM_MediaItem> item, const QString& outputFile)
    : m_item(std::move(item)), m_outputFile(outputFile), m_control(std::make_unique<TranscodeControl>())
{
}

VelmoraConvertTask::~VelmoraConvertTask()
{
    // Only reached once no posted message holds the task, so the worker is done or being stopped.
    m_control->cancel();
    if (m_worker.joinable()) {
        if (m_worker.get_id() == std::this_thread::get_id()) {
            m_worker.detach();
        } else {
            m_worker.join();
        }
    }
}

QString VelmoraConvertTask::errorText() const
{
    QMutexLocker lock(&m_errorMutex);
    return m_error;
}

void VelmoraConvertTask::start()
{
    const int32_t state = m_state.load();
    if (state == ConvertTaskStatePausedWaiting || state == ConvertTaskStatePaused) {
        resume();
        return;
    }
    if (state != ConvertTaskStateNotStarted) {
        return;
    }
    ConvertJob job;
    job.outputFile = m_outputFile;
    if (m_item) {
        ConvertJobSource source;
        source.path = m_item->mediaPath();
        source.length = m_item->length();
        if (m_item->length() > 0) {
            source.sections.push_back({0.0, m_item->length(), {}, {}});
        }
        job.sources.push_back(source);
        job.encodeParam = *m_item->encodeParam();
        setFormatNames(job);
    }
    const QFileInfo output(m_outputFile);
    job.temporaryFile =
        output.dir().filePath(QStringLiteral(".%1.%2.part")
                                  .arg(output.fileName())
                                  .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
    m_state = ConvertTaskStateWaiting;
    post(Message::Start);
    m_started = true;
    m_clock.start();
    m_worker = std::thread([this, self = shared_from_this(), job] { work(job); });
}

void VelmoraConvertTask::pause()
{
    int32_t state = m_state.load();
    if (state != ConvertTaskStateNotStarted && state != ConvertTaskStateWaiting &&
        state != ConvertTaskStateConverting) {
        return;
    }
    post(Message::WillPause);
    m_control->setPaused(true);
    m_pauseBegan = m_started ? m_clock.elapsed() : -1;
    const int32_t paused = state == ConvertTaskStateConverting ? ConvertTaskStatePaused : ConvertTaskStatePausedWaiting;
    // The worker may have moved 2 to 3 meanwhile; then the task is paused while converting.
    if (!m_state.compare_exchange_strong(state, paused) && state == ConvertTaskStateConverting) {
        m_state.compare_exchange_strong(state, ConvertTaskStatePaused);
    }
    post(Message::Progress);
}

void VelmoraConvertTask::resume()
{
    int32_t state = m_state.load();
    if (state != ConvertTaskStatePausedWaiting && state != ConvertTaskStatePaused) {
        return;
    }
    const int32_t running = state == ConvertTaskStatePaused ? ConvertTaskStateConverting
                            : m_started                     ? ConvertTaskStateWaiting
                                                            : ConvertTaskStateNotStarted;
    if (!m_state.compare_exchange_strong(state, running)) {
        return;
    }
    const qint64 began = m_pauseBegan.exchange(-1);
    if (began >= 0) {
        m_pausedMs += m_clock.elapsed() - began;
    }
    m_control->setPaused(false);
    if (running != ConvertTaskStateNotStarted) {
        post(Message::Start); // one start per running stretch
    }
    post(Message::Progress); // one progress after each change of state
}

void VelmoraConvertTask::cancel()
{
    m_control->cancel();
    if (!m_started) {
        int32_t state = m_state.load();
        if (!isFinalConvertTaskState(state) && m_state.compare_exchange_strong(state, ConvertTaskStateCancelled)) {
            post(Message::End);
            post(Message::Canceled);
        }
    }
    // A running worker stops at its next packet and reports the cancel itself.
}

void VelmoraConvertTask::syncCancel()
{
    cancel();
    if (m_worker.joinable() && m_worker.get_id() != std::this_thread::get_id()) {
        m_worker.join();
    }
}

void VelmoraConvertTask::post(Message message)
{
    // The queued call keeps the task alive until it is delivered.
    MainQueue::async([self = shared_from_this(), message] { self->deliver(message); });
}

void VelmoraConvertTask::deliver(Message message)
{
    for (const auto& delegate : delegates()) {
        switch (message) {
        case Message::Start:
            delegate->mediaConvertStartTask(*this);
            break;
        case Message::Progress:
            delegate->mediaConvertProgressTask(*this);
            break;
        case Message::WillPause:
            delegate->mediaConvertWillPauseTask(*this);
            break;
        case Message::End:
            delegate->mediaConvertEndTask(*this);
            break;
        case Message::Canceled:
            delegate->mediaConvertCanceledTask(*this);
            break;
        }
    }
}

void VelmoraConvertTask::work(ConvertJob job)
{
    TranscodePipeline::Callbacks callbacks;
    callbacks.converting = [this] {
        int32_t waiting = ConvertTaskStateWaiting;
        int32_t pausedWaiting = ConvertTaskStatePausedWaiting;
        if (!m_state.compare_exchange_strong(waiting, ConvertTaskStateConverting)) {
            m_state.compare_exchange_strong(pausedWaiting, ConvertTaskStatePaused);
        }
        post(Message::Progress); // one progress after each change of state
    };
    callbacks.progress = [this](double done, double total) { onProgress(done, total); };
    QString error;
    TranscodePipeline::Result result = TranscodePipeline::run(job, *m_control, callbacks, &error);
    // rename(2) replaces an existing output in one step; it stays intact until here.
    if (result == TranscodePipeline::Result::Succeeded &&
        std::rename(QFile::encodeName(job.temporaryFile).constData(), QFile::encodeName(m_outputFile).constData())) {
        result = TranscodePipeline::Result::Failed;
        error = QStringLiteral("The finished file could not be moved to its place.");
    }
    QFile::remove(job.temporaryFile);
    switch (result) {
    case TranscodePipeline::Result::Succeeded:
        finish(ConvertTaskStateSucceeded, {});
        break;
    case TranscodePipeline::Result::Cancelled:
        finish(ConvertTaskStateCancelled, {});
        break;
    case TranscodePipeline::Result::Failed:
        IM_Logger::share().logError("Conversion of %s failed: %s", qUtf8Printable(job.sources.front().path),
                                    qUtf8Printable(error));
        finish(ConvertTaskStateFailed, error);
        break;
    }
}

void VelmoraConvertTask::finish(ConvertTaskState state, const QString& error)
{
    {
        QMutexLocker lock(&m_errorMutex);
        m_error = error;
    }
    if (state == ConvertTaskStateSucceeded) {
        m_percent = 100;
    }
    m_remain = 0;
    m_state = state; // final before any end message is delivered
    post(Message::End);
    if (state == ConvertTaskStateCancelled) {
        post(Message::Canceled);
    }
}

void VelmoraConvertTask::onProgress(double done, double total)
{
    const qint64 now = m_clock.elapsed();
    if (now - m_lastReportMs < 250 || total <= 0.0) {
        return;
    }
    const qint64 activeMs = now - m_pausedMs;
    const double fraction = std::clamp(done / total, 0.0, 1.0);
    m_percent = std::min(99, int32_t(std::floor(100.0 * fraction)));
    if (activeMs > 0 && done > 0.0) {
        const double speed = done / (double(activeMs) / 1000.0);
        m_speed = m_speed <= 0.0 ? speed : 0.7 * m_speed + 0.3 * speed;
    }
    if (activeMs >= 2000 && fraction >= 0.01 && m_speed > 0.0) {
        m_remain = uint64_t(std::llround(std::max(0.0, total - done) / m_speed));
    }
    m_lastReportMs = now;
    post(Message::Progress);
}
