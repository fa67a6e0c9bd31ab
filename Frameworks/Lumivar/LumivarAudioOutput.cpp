#include "Lumivar/LumivarAudioOutput.h"

#include "Lumivar/LumivarAudioRing.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kPumpMs = 10;
// How far the count may run ahead of the device's own between its updates: a sound server's
// step with room for a late one on a loaded machine; a device that stops taking sound stops the
// clock that much later.
constexpr double kMaxCarrySeconds = 0.2;
// When the device's count comes in ahead of the one carried on, the count catches up at most
// this much faster than real time, so the clock never leaps.
constexpr double kCatchUpRate = 1.25;

} // namespace

LumivarAudioOutput::LumivarAudioOutput(QObject* parent) : QObject(parent)
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (!device.isNull()) {
        QAudioFormat format = device.preferredFormat();
        if (format.channelCount() != 1 && format.channelCount() != 6) {
            format.setChannelCount(2);
        }
        if (format.sampleRate() <= 0) {
            format.setSampleRate(48000);
        }
        if (format.sampleFormat() == QAudioFormat::Unknown) {
            format.setSampleFormat(QAudioFormat::Int16);
        }
        if (device.isFormatSupported(format)) {
            m_null = false;
            m_sampleRate = format.sampleRate();
            m_channels = format.channelCount();
            m_bytesPerSample = format.bytesPerSample();
            switch (format.sampleFormat()) {
            case QAudioFormat::UInt8:
                m_sampleFormat = QStringLiteral("u8");
                break;
            case QAudioFormat::Int32:
                m_sampleFormat = QStringLiteral("s32");
                break;
            case QAudioFormat::Float:
                m_sampleFormat = QStringLiteral("flt");
                break;
            default:
                m_sampleFormat = QStringLiteral("s16");
                break;
            }
            m_sink = new QAudioSink(device, format, this);
            m_sink->setBufferSize(bytesPerSecond() / 5); // 200 ms: steady without a late picture
        }
    }
    m_timer = new QTimer(this);
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(kPumpMs);
    connect(m_timer, &QTimer::timeout, this, &LumivarAudioOutput::pump);
}

LumivarAudioOutput::~LumivarAudioOutput()
{
    stop();
}

QString LumivarAudioOutput::channelLayout() const
{
    return m_channels == 1   ? QStringLiteral("mono")
           : m_channels == 6 ? QStringLiteral("5.1")
                             : QStringLiteral("stereo");
}

void LumivarAudioOutput::start(std::shared_ptr<LumivarAudioRing> ring, bool paused)
{
    stop();
    m_ring = std::move(ring);
    m_written = 0;
    m_rawPlayed = -1;
    m_reported = 0;
    m_sinceRaw.invalidate();
    m_sinceReport.invalidate();
    m_nullCredit = 0.0;
    m_paused = true;
    if (m_sink) {
        m_device = m_sink->start();
        m_sink->setVolume(m_volume);
        m_sink->suspend();
    }
    if (!paused) {
        resume();
    }
}

void LumivarAudioOutput::pause()
{
    if (m_paused) {
        return;
    }
    m_paused = true;
    m_timer->stop();
    if (m_sink) {
        m_sink->suspend();
    }
}

void LumivarAudioOutput::resume()
{
    if (!m_paused || !m_ring) {
        return;
    }
    m_paused = false;
    if (m_sink) {
        m_sink->resume();
    }
    // The count is carried on from now, not across the pause.
    m_sinceRaw.restart();
    m_sinceReport.restart();
    m_nullWall.restart();
    pump();
    m_timer->start();
}

void LumivarAudioOutput::stop()
{
    m_timer->stop();
    m_paused = true;
    if (m_sink) {
        m_sink->stop();
        m_sink->reset();
    }
    m_device = nullptr;
    m_ring.reset();
    m_written = 0;
    m_rawPlayed = -1;
    m_reported = 0;
    m_sinceRaw.invalidate();
    m_sinceReport.invalidate();
}

void LumivarAudioOutput::setVolume(double volume)
{
    m_volume = std::clamp(volume, 0.0, 1.0);
    if (m_sink) {
        m_sink->setVolume(m_volume);
    }
}

qint64 LumivarAudioOutput::queuedInDevice() const
{
    // A sink whose stream is gone (the sound server failed it) drops the device it gave out, and
    // may still say it is active: asked for its room then, the sound library aborts the process.
    if (!m_sink || !m_device || m_sink->state() == QAudio::StoppedState) {
        return 0;
    }
    return std::clamp<qint64>(m_sink->bufferSize() - m_sink->bytesFree(), 0, m_written);
}

qint64 LumivarAudioOutput::playedBytes() const
{
    const qint64 raw = std::max<qint64>(0, m_written - queuedInDevice());
    if (!m_sink) {
        return raw; // the null output counts exactly
    }
    if (raw != m_rawPlayed) {
        m_rawPlayed = raw;
        m_sinceRaw.restart();
    }
    qint64 estimate = raw;
    if (!m_paused && m_sinceRaw.isValid()) {
        const double carried = std::min(m_sinceRaw.nsecsElapsed() / 1e9, kMaxCarrySeconds);
        estimate = raw + qint64(carried * bytesPerSecond());
    }
    estimate = std::min(estimate, m_written);
    if (!m_paused && m_sinceReport.isValid() && m_reported > 0) {
        const double allowed = m_sinceReport.nsecsElapsed() / 1e9 * kCatchUpRate * bytesPerSecond();
        estimate = std::min(estimate, m_reported + qint64(allowed));
    }
    m_sinceReport.restart();
    m_reported = std::max(m_reported, estimate);
    return m_reported;
}

double LumivarAudioOutput::playedSeconds() const
{
    return double(playedBytes()) / bytesPerSecond();
}

bool LumivarAudioOutput::isDrained() const
{
    return !m_ring || (m_ring->isFinished() && queuedInDevice() == 0);
}

void LumivarAudioOutput::pump()
{
    if (m_paused || !m_ring) {
        return;
    }
    const int frameBytes = m_channels * m_bytesPerSample;
    if (m_sink) {
        if (!m_device) {
            return;
        }
        const qint64 room = (m_sink->bytesFree() / frameBytes) * frameBytes;
        if (room <= 0) {
            return;
        }
        const QByteArray data = m_ring->read(room);
        if (!data.isEmpty()) {
            m_written += m_device->write(data);
        }
        return;
    }
    // The null output takes what real time allows, and no more than there is.
    m_nullCredit += m_nullWall.nsecsElapsed() / 1e9 * bytesPerSecond();
    m_nullWall.restart();
    const qint64 want = (qint64(m_nullCredit) / frameBytes) * frameBytes;
    if (want <= 0) {
        return;
    }
    const QByteArray data = m_ring->read(want);
    m_written += data.size();
    // Credit not used for want of data is lost: the clock must wait for late sound.
    m_nullCredit = data.size() < want ? 0.0 : m_nullCredit - double(data.size());
}
