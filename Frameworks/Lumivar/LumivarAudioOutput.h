#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class LumivarAudioRing;
class QAudioSink;
class QIODevice;
class QTimer;

// Plays a session's PCM on the default output device through QAudioSink, in the device's
// preferred format. Without a device (none configured, no sound server) a null output consumes
// the bytes at the real-time rate, so playback and its clock run the same way. The bytes played
// are the bytes handed to the device minus those still queued in it; a sound server tells the
// room in its buffer in steps (80 ms on a PulseAudio sink), so between its updates the count is
// carried on by the monotonic clock, never backwards and never past what the device was given.
// GUI thread.
class LumivarAudioOutput : public QObject {
    Q_OBJECT
public:
    explicit LumivarAudioOutput(QObject* parent = nullptr);
    ~LumivarAudioOutput() override;

    bool isNull() const { return m_null; }
    // The format the sound decoder must deliver: interleaved, FFmpeg's names.
    int sampleRate() const { return m_sampleRate; }
    int channels() const { return m_channels; }
    QString sampleFormat() const { return m_sampleFormat; } // "s16", "s32", "flt" or "u8"
    QString channelLayout() const;                          // "mono", "stereo" or "5.1"
    int bytesPerSecond() const { return m_sampleRate * m_channels * m_bytesPerSample; }

    // Plays `ring` from its first byte, paused when `paused`; the played count starts at 0.
    void start(std::shared_ptr<LumivarAudioRing> ring, bool paused);
    void pause();
    void resume();
    void stop();
    // 0 to 1; 0 mutes while the clock runs on.
    void setVolume(double volume);

    double playedSeconds() const;
    qint64 playedBytes() const;
    // The ring is finished and the device has played everything handed to it.
    bool isDrained() const;

private:
    void pump();
    qint64 queuedInDevice() const;

    std::shared_ptr<LumivarAudioRing> m_ring;
    QAudioSink* m_sink = nullptr;
    QPointer<QIODevice> m_device;
    QTimer* m_timer = nullptr;
    bool m_null = true;
    bool m_paused = true;
    int m_sampleRate = 48000;
    int m_channels = 2;
    int m_bytesPerSample = 2;
    QString m_sampleFormat = QStringLiteral("s16");
    double m_volume = 1.0;
    qint64 m_written = 0; // bytes handed to the device (or consumed by the null output)
    // The device's count between its updates (see playedBytes).
    mutable qint64 m_rawPlayed = -1;     // the count the device gave last
    mutable QElapsedTimer m_sinceRaw;    // since that count changed, or since play resumed
    mutable qint64 m_reported = 0;       // never goes back while a start lasts
    mutable QElapsedTimer m_sinceReport; // since the count was last asked for
    // The null output's real-time budget.
    QElapsedTimer m_nullWall;
    double m_nullCredit = 0.0; // bytes it may still consume
};
