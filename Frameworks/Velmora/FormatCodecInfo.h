#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

// The entry "Smart Fit" of every settings list: the value follows the source.
inline const QString kFormatSmartFit = QStringLiteral("Smart Fit");

// What the catalogue knows of one encoder FourCC: how it is shown, which FFmpeg encoders write it
// and the values it accepts.
struct FormatCodecInfo {
    uint32_t fourCC = 0;
    char kind = 'v';    // 'v' video, 'a' audio
    QString name;       // display name ("H.264")
    QString codec;      // FFmpeg codec name ("h264"): what a stream copy compares
    QStringList ffmpeg; // encoder names in preference order
    // The first encoder of `ffmpeg` this machine has; empty when it has none. Looked up on first
    // use and shared by the copies, so that reading the catalogue does not load libav.
    QString availableEncoder() const;
    void lookUpEncoderOnFirstUse();
    bool profileLevel = false;
    QString pixelFormat;
    QStringList options;                       // arguments for every encoder of the list
    QMap<QString, QStringList> encoderOptions; // arguments for one encoder
    QMap<uint32_t, QString> containerEncoders; // encoder to use in a container (big-endian PCM)
    QString mp4Tag;                            // codec tag in MP4 and QuickTime files
    int minWidth = 0;                          // 0: no limit
    int minHeight = 0;
    int maxWidth = 0; // 0: no limit
    int maxHeight = 0;
    QString sizes;         // list name of the only sizes the encoder takes; empty: any size
    QString frameRates;    // list name of the only rates it takes; empty: any rate
    QString videoBitrates; // "SF": the profile fixes the rate; a list name; empty: the size ladder
    int ladderFloor = 0;   // short sides up to this use the ladder of this short side
    std::optional<bool> customVideoBitrate;
    std::optional<bool> customAudioBitrate;
    int checkCode = 0; // 4097, 4098 or 4099 when the encoder is missing
    QList<int> sampleRates;
    int maxChannels = 0;
    QList<int> audioBitrates; // kbps; empty: lossless, the rate follows the samples

    bool isVideo() const { return kind == 'v'; }
    bool isAvailable() const { return !availableEncoder().isEmpty(); }
    bool isLosslessAudio() const { return kind == 'a' && audioBitrates.isEmpty(); }

private:
    struct EncoderLookup {
        QStringList candidates;
        std::once_flag done;
        QString found;
    };
    std::shared_ptr<EncoderLookup> m_encoderLookup;
};
