#pragma once

#include "Questrel/tagEncodeParamEx.h"

#include <QDateTime>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <memory>

class FormatItem;
class IM_MediaItem;
class MediaItemViewCtr;
class ParameterRules;

// What the application adds to the media items of the probing framework: the VR mode and its title
// suffixes, the output format and path, size estimates and the compressor's bounds, source stream
// figures, resolution texts, the automatic (Smart Fit) flags, preview images. GUI thread only, like
// the items; nothing here keeps state outside the item.
namespace MediaItemExtended {

// ---- VR mode: 0 flat 180°, 1 flat 360°, 2 left-right 180°, 3 left-right 360°, 4 top-bottom 180°,
// 5 top-bottom 360°. Stored in the item's record as the pair (degrees 0 or 360, stereo 0 none,
// 1 left-right, 2 top-bottom).

// The mode of the record's pair; a stereo value other than 0, 1 or 2 reads as 0.
int32_t getVRMode(const IM_MediaItem& item);
// Writes the pair (a mode outside 0 to 5 counts as 0), tells the item's player side and the
// conversion settings (setVRModeForConvert).
void setVRMode(IM_MediaItem& item, int32_t mode);
// The H.264 settings' VR pair: (degrees, stereo) for the "HTC Vive" format, whose headset reads it
// from the stream; (0, 0) for every other format.
void setVRModeForConvert(IM_MediaItem& item, int32_t degrees, int32_t stereo);
// The player's mode for a VR mode: 0, 1, 2, 2, 5, 5.
int32_t playerModeForVRMode(int32_t mode);
// "", "_360", "_LR", "_360_LR", "_TB", "_360_TB"; empty outside 0 to 5.
QString vrTitleSuffix(int32_t mode);
// Whether the output format names its files after the VR mode.
bool shouldHandleVRSuffix(const IM_MediaItem& item);
// dstTitle with the mode's suffix when the format takes one and the mode is 1 to 5.
QString dstVRTitle(const IM_MediaItem& item);

// ---- output format (the shared catalogue's format for the item's formatId)

// Null when there is no catalogue or it has no such format.
std::shared_ptr<FormatItem> formatItem(const IM_MediaItem& item);
// The format's title; empty when unknown.
QString formatName(const IM_MediaItem& item);
// The format's extension upper case without dots ("MP4").
QString formatExt(const IM_MediaItem& item);
// The hardware name of a device, TV or VR format (top categories 1, 2, 17): formalTitle (else
// title) without blanks, "," turned into "-", lower case. Empty for other formats.
QString currentFormatName(const IM_MediaItem& item);

// ---- output path

// The output folder of a source: with "ConvertSameAsSource" on, the folder a repaired VOB came from
// (its path below "VOBRepair") or the source's own folder; else (no source, the setting off, or a
// file in the root folder) the folder setting "convertedPath"; else defaultConvertedFolder(). The
// folder is not created.
QString outputFolderForSource(const QString& sourcePath);
// "<videos>/Ostrelle Castravo/Converted" (the XDG videos folder, else ~/Videos).
QString defaultConvertedFolder();
// The output folder of the item's source joined with its dstName. `unused` is kept for callers
// that pass it (all pass false).
QString outputFilePath(const IM_MediaItem& item, bool unused = false);

// ---- sizes (bytes; lengths are the item's length and trimLength in seconds)

// The size in bytes of the file at `path` from its attributes; 0 when they cannot be read.
uint64_t getFileSize(const QString& path);
// The source size: disc items and ISO images from the first video stream's bit rate
// (length × rate ÷ 8 × 0.7), files from the file; 0 otherwise.
int64_t getMediaSize(const IM_MediaItem& item);
// The estimated output size over the kept length. Formats with a fixed estimate rate B (bits per
// second at 1280×720, 25 fps) scale it to the output picture and add the audio over the kept length
// (the output audio bit rate, else sample rate × channels × 16); other formats ask the media
// framework. WAV, FLAC, APE and AIFF outputs use their own byte rates. 0 for a kept length of 0.
int64_t estimatedSize(const IM_MediaItem& item);
// The estimated output size at a video bit rate (bits per second); formats with a fixed estimate
// rate ignore it.
int64_t estimatedFileSizeWithBitRate(const IM_MediaItem& item, int32_t bitRate);
// The video bit rate in kbit/s that gives `size` over the kept length, after the audio; may be
// negative; 0 for a kept length of 0.
int32_t estimatedBitRateWithFileSize(const IM_MediaItem& item, int64_t size);
// The compressor's largest target: the source size, scaled to the kept length (+1000 bytes) when
// trimmed.
int64_t maximumCompressionSize(const IM_MediaItem& item);
// The compressor's smallest target (30 % of the source size, bounded by the estimate at a probe rate).
int64_t minimumCompressionSize(const IM_MediaItem& item);
// The same, raised to what the item's video encoder writes at least at `height` (0: the output's
// own picture) where its coarsest quantiser sets a floor, but never above the largest target.
int64_t minimumCompressionSizeWithVideoHeight(const IM_MediaItem& item, int32_t height);
// Whether the compressor takes the item: a video source and a video format other than 3GP, 3G2,
// DV and MXF.
bool supportVideoCompress(const IM_MediaItem& item);

// ---- source streams and resolutions

// The selected streams' bit rates (double) and FourCC texts under kVideoStreamBitrateKey,
// kVideoEncoderDescriptionKey, kAudioStreamBitrateKey, kAudioEncoderDescriptionKey; empty without
// a program.
QVariantMap sourceMediaStreamInfo(const IM_MediaItem& item);
QString srcResolution(const IM_MediaItem& item); // "%d*%d"
QSizeF srcResolutionSize(const IM_MediaItem& item);
// The output picture: the encoder record's size, else the size the list settled (0 when unknown).
QString dstResolution(const IM_MediaItem& item);
QSizeF dstResolutionSize(const IM_MediaItem& item);
// Keeps the longer output side and gives the other the source's aspect ratio; nothing without a
// source size.
void specialAdjustVRResolution(IM_MediaItem& item);

// ---- automatic (Smart Fit) flags of the encoder record: kEncAuto* bits

uint32_t encAutoFlag(const IM_MediaItem& item);
void setEncParam(IM_MediaItem& item, uint32_t mask, bool automatic);

// ---- automatic parameters (Smart Fit)

// The key of the item's format in the parameter rules: its formalTitle, else its title.
QString autoFormatRuleKey(const IM_MediaItem& item);
// A copy of the item's encoder record in which every field whose bit is in `mask` holds the
// source's value: frame rate and size of the displayed picture (of the picture as stored with
// `lossLess`), the selected streams' bit rates (0 when unknown), sample rate and channels.
tagEncodeParamEx encParamByHandledAutoMask(const IM_MediaItem& item, uint32_t mask, bool lossLess = false);
// Gives the fields whose bits are in `mask` the source's values fitted by the rules of the item's
// format (the shipped rules unless others are given). A format without rules changes nothing; a
// field whose rule is missing keeps the source's value.
void autoAdjustEncodeParam(IM_MediaItem& item, uint32_t mask);
void autoAdjustEncodeParam(IM_MediaItem& item, uint32_t mask, ParameterRules& rules);

// ---- stream copy (lossless conversion)

// True when the item's edits or state rule out copying a stream: no lossless try allowed, a turned
// source picture, any internal subtitle chosen (index 0 is a real track) or an external one, a
// crop, trimming other than one whole section, effects, a turn or flip, an edited picture mode, a
// watermark, 2D-to-3D.
bool isAffectLossless(const IM_MediaItem& item);
// Frame rates just off the NTSC rates read as those rates (29.975 → 30000/1001); others unchanged.
double losslessFrameRate(double rate);
// Decides which streams are copied: writes the two copied flags and the output parameters (the
// source's for a copied part, Smart Fit values for the rest) and answers whether the video is
// copied. The format's hardware name goes to the engine's test.
bool isMediaItemLossless(IM_MediaItem& item);
// The same for the converting list and the VR converter: the format's device id goes to the engine
// with `useAutoMatchfourCC`, a VR format re-encodes the video, and a device that needs its own audio
// encoder (5.1 for the first Apple TVs) gets it.
bool isMediaItemLosslessForList(IM_MediaItem& item, bool useAutoMatchfourCC);

// ---- other

QDateTime fileCreateDate(const IM_MediaItem& item);
// The item's snapshot; a merged item without one first loads its thumbnail file.
QImage image(IM_MediaItem& item);
// The snapshot for an item with a picture going out; otherwise the desktop's cached thumbnail of
// the file (freedesktop thumbnail cache), else the file type's icon, at `size`; the snapshot when
// neither is there.
QImage getImageWithMediaItemAndSize(IM_MediaItem& item, QSize size);

// ---- subtitle menus

// Internal subtitle tracks of the item's program.
int32_t numberOfSubtitles(const IM_MediaItem& item);
// The internal-track titles of the subtitle menu, "No Subtitle" first; a plain file without
// tracks gets "No Subtitle" and "Load Subtitle", a disc title without tracks nothing.
QStringList generalSubtitleDescriptions(const IM_MediaItem& item);
QString subtitleGroupSperatorName();
// For a plain file without internal tracks: its external files that lie in the source's folder.
int32_t externalSubtitleCountInTheSameDirOfMedia(const IM_MediaItem& item);
// Clears the selection for index 0 or less; see the menu index rule for larger ones.
void setIndexOfSelectedGeneralSubtitle(IM_MediaItem& item, int32_t index);

// ---- format choice of a row (the list and the compressor apply formats and targets through these)

// Gives the row's item the format's default record (with the catalogue's extension), keeping the
// item-owned fields (the six edit fields, the VR mode, a user's disabled audio when the format did
// not change and does not itself disable audio), and settles the row's marks and sizes. The
// compressor target is cleared. Nothing happens for a format the catalogue does not have.
// `edited`, when given, is the record the item gets instead of the format's defaults (OK in the
// format's encoder settings), with the same fields kept.
void changeItemCtrlEncParam(MediaItemViewCtr& row, int32_t formatID, bool useAutoMatchfourCC,
                            const tagEncodeParamEx* edited = nullptr);
// Gives the item a format's default record around the fields the item owns (the six edit fields
// and the VR mode), and logs the record's picture and rate.
void giveFormatDefaults(IM_MediaItem& item, const tagEncodeParamEx& defaults);
// changeItemCtrlEncParam with useAutoMatchfourCC on.
void setConverterFormat(MediaItemViewCtr& row, int32_t formatID);
// The video compressor's format application: as for a row (stream-copy test included), with the
// compression mode on afterwards. A format the catalogue does not know gives the catalogue's
// default format, with a log line. Answers the id applied; -1 (nothing changed) without a catalogue.
int32_t changeItemEncParamForCompress(IM_MediaItem& item, int32_t formatID, bool useAutoMatchfourCC);

// The lowest video bit rate (kbit/s) a compression target gives the encoder.
inline constexpr int32_t kMinimumCompressBitRateKbps = 64;
// A compression target ("kVCompressBitRateKey" kbit/s, at least kMinimumCompressBitRateKbps;
// "kVCompressWidthKey", "kVCompressHeightKey", else the automatic size) into the item's record:
// without a rate the output goes at 1,500,000 bit/s. Stream copy is off, the compression mode on.
void applyCompressionInfo(IM_MediaItem& item, const QVariantMap& dic);
// applyCompressionInfo on the row's item; the row keeps the target and loses its smart mark.
void setCompressionInfo(MediaItemViewCtr& row, const QVariantMap& dic);
// When the item's output follows the crop size: the output picture takes the crop's aspect ratio.
void changeItemCtrlEncParamUseIRMCropSize(MediaItemViewCtr& row);
// The multi-track flag of the record: several audio tracks chosen, or all subtitles kept, for a
// format that takes several tracks.
uint8_t multiTrackFlag(const IM_MediaItem& item);

} // namespace MediaItemExtended
