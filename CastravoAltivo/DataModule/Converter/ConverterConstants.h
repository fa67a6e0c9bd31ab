#pragma once

#include <QString>

// Settings the conversion queue reads (registered at start).
// Outputs go beside their sources instead of the output folder; a boolean, default NO.
inline const QString kConvertSameAsSourceKey = QStringLiteral("ConvertSameAsSource");
// The output folder, read through CommonFunUI::dirForPreferencesKey.
inline const QString kConvertedPathKey = QStringLiteral("convertedPath");

// The folder under which the media loader keeps repaired copies of VOB files, the folders they came
// from mirrored below it.
inline const QString kDefaultVOBRepairPath = QStringLiteral("VOBRepair");
// The last folder of the default output folder, inside "<videos>/Ostrelle Castravo".
inline const QString kConvertedFolderName = QStringLiteral("Converted");

// Keys of MediaItemExtended::sourceMediaStreamInfo.
inline const QString kVideoStreamBitrateKey = QStringLiteral("VideoStreamBitrate");
inline const QString kVideoEncoderDescriptionKey = QStringLiteral("Video Encoder Description");
inline const QString kAudioStreamBitrateKey = QStringLiteral("AudioStreamBitrate");
inline const QString kAudioEncoderDescriptionKey = QStringLiteral("Audio Encoder Description");

// The automatic (Smart Fit) parameter rules, a property list of the resources.
inline const QString kParameterRulesFileName = QStringLiteral("ParamterRules_Std.plist");

// The one output format whose headset reads the VR layout from the H.264 stream.
inline const QString kHTCViveFormatTitle = QStringLiteral("HTC Vive");

// Keys of the video compressor's target dictionary: bit rate in kbit/s, output width and height.
inline const QString kVCompressBitRateKey = QStringLiteral("kVCompressBitRateKey");
inline const QString kVCompressWidthKey = QStringLiteral("kVCompressWidthKey");
inline const QString kVCompressHeightKey = QStringLiteral("kVCompressHeightKey");
