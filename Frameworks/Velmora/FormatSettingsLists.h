#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <cstdint>

// The value lists of the encoder settings window for one format and record. Entries are texts:
// "W*H" sizes, "%g" frame rates, integer kbps, integer Hz and channel counts "1", "2", "6";
// "Smart Fit" (first when present) lets the value follow the source.
struct FormatSettingsLists {
    QList<QPair<uint32_t, QString>> videoEncoders; // FourCC and display name, in the format's order
    QList<QPair<uint32_t, QString>> audioEncoders;
    QStringList resolution;   // "Resolution"
    QStringList frameRate;    // "FrameRate"
    QStringList videoBitrate; // "VideoBitrate"
    QStringList audioBitrate; // "AudioBitrate"
    QStringList sampleRate;   // "SampleRate"
    QStringList channel;      // "Channel"
    bool customResolution = false;
    bool customFrameRate = false;
    bool customVideoBitrate = false;
    bool customAudioBitrate = false;
};
