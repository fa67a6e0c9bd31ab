#pragma once

#include "Velmora/FormatSettingsLists.h"

#include "Questrel/tagEncodeParamEx.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <atomic>
#include <cstdint>
#include <optional>

class EncFormatMgr;
class FormatCatalogue;
class FormatCategory;

// Codes of checkCodec(): the format's encoder is missing on this machine.
inline constexpr int kFormatCodecProResMissing = 4097;
inline constexpr int kFormatCodecDNxHDMissing = 4098;
inline constexpr int kFormatCodecAICMissing = 4099;

// What a format is, as the catalogue file gives it (templates and sub-category defaults merged).
struct FormatItemData {
    int32_t iD = 0;
    QString title;
    QString formalTitle;
    QString deviceId;
    QString pixID;
    int categoryid = 0;
    int formalCategoryid = 0;
    bool isCustomFormat = false;
    int32_t baseId = -1; // custom formats: the built-in format they derive from

    uint32_t container = 0;
    QString formatExt;
    QList<uint32_t> videoEncoders; // FourCCs, default first
    QList<uint32_t> audioEncoders;
    bool hasVideo = true;

    // The default record, the one copy getDefaultSettings and the accessors read. Bit rates in
    // kbps as the catalogue gives them; a custom format's keeps its fraction, so its bps come back
    // exactly.
    uint32_t videoFourCC = 0;
    int width = 0;
    int height = 0;
    double frameRate = 0;
    double videoBitrate = 0; // kbps
    int profile = 0;
    int level = 0;
    uint32_t audioFourCC = 0;
    int sampleRate = 0;
    int channel = 0;
    double audioBitrate = 0; // kbps
    uint32_t autoFlag = 0;
    // Only custom formats set these: their parts' switches and 2D-to-3D choice.
    int32_t videoDisable = 0;
    int32_t audioDisable = 0;
    int32_t use2Dto3D = 0;
    int32_t type2Dto3D = 0;
    int32_t offset2Dto3D = 0;

    bool sameAsSource = false;
    bool lossless = false;
    bool open4K = false;
    bool isVR = false;
    bool shouldAddVRSuffix = false;
    bool isQuickTimeFormat = false;
    bool hasH264ProfileLevel = false;
    bool fixed = false; // every list holds only the format's own value
    bool multiTrack = false;
    int maxFps = 0;
    QSize resolutionCap; // largest size the lists offer
    QString scaleMode;   // "fit", "pad" or "vr"
    double baseEstimateBitrate = 0;
    QStringList encoderOptions;
    QMap<QString, QStringList> lists; // per-format lists by key ("Resolution", "FrameRate", "Channel"...)
    std::optional<bool> customResolution;
    std::optional<bool> customFrameRate;
    std::optional<bool> customVideoBitrate;
    std::optional<bool> customAudioBitrate;
};

// One output format of the catalogue. Items are made by the manager and shared; they stay valid
// as long as the manager that made them. Reads are thread-safe; setChangeItemType and the snapping
// it asks of the next list call belong to the settings window's thread.
class FormatItem {
public:
    FormatItem(FormatItemData data, const FormatCatalogue* catalogue, FormatCategory* category);

    int32_t iD() const { return d.iD; }
    QString title() const { return d.title; }
    QString formalTitle() const { return d.formalTitle; }
    FormatCategory* category() const { return m_category; }
    int categoryid() const { return d.categoryid; }
    int formalCategoryid() const { return d.formalCategoryid; }
    QString deviceId() const { return d.deviceId; }
    QString pixID() const { return d.pixID; }
    QString formatExt() const { return d.formatExt; }
    bool isCustomFormat() const { return d.isCustomFormat; }
    int32_t baseId() const { return d.baseId; }
    int width() const { return d.width; }
    int height() const { return d.height; }
    int videoBitrate() const { return int(d.videoBitrate); } // whole kbps
    int audioBitrate() const { return int(d.audioBitrate); } // whole kbps
    int channel() const { return d.channel; }
    double frameRate() const { return d.frameRate; }
    // Display names of the default encoders ("H.264", "AAC"); empty without that part.
    QString defaultVideoEncoders() const;
    QString defaultAudioEncoders() const;
    bool isQuickTimeFormat() const { return d.isQuickTimeFormat; }
    bool isShowQuickTimeOptions() const { return false; }
    bool isVR() const { return d.isVR; }
    bool shouldAddVRSuffix() const { return d.shouldAddVRSuffix; }
    bool hasH264ProfileLevel() const { return d.hasH264ProfileLevel; }
    double baseEstimateBitrate() const { return d.baseEstimateBitrate; }
    // The top category (the category of the format's category) is the Video tab, cID 7.
    bool isVideoFormat() const;
    bool isAudioFormat() const { return !d.hasVideo; }
    // "DisableVideo", "defaultAudioBitrate", "sameAsSource", "lossless", "open4K" and
    // "defaultVideoEncoders" (the FourCC text).
    QVariantMap dic() const;

    // Ours: read by the engine and the lists.
    uint32_t container() const { return d.container; }
    QString scaleMode() const { return d.scaleMode; }
    int maxFps() const { return d.maxFps; }
    bool multiTrack() const { return d.multiTrack; }
    bool isSameAsSource() const { return d.sameAsSource; }
    bool isLossless() const { return d.lossless; }
    bool isOpen4K() const { return d.open4K; }
    int profile() const { return d.profile; }
    int level() const { return d.level; }
    QStringList encoderOptions() const { return d.encoderOptions; }
    const FormatItemData& data() const { return d; }
    const FormatCatalogue* catalogue() const { return m_catalogue; }
    EncFormatMgr* encFileFormatMgr() const { return m_manager; }
    void setEncFileFormatMgr(EncFormatMgr* manager) { m_manager = manager; }

    // The encoders the format allows, default first.
    QList<uint32_t> getVideoEncList() const { return d.videoEncoders; }
    QList<uint32_t> getAudioEncList() const { return d.audioEncoders; }

    // Writes the catalogue-owned fields of `param`: both FourCCs, size, frame rate, bit rates,
    // profile and level (the VR pair 0), sample rate, channels, both disable flags, the container,
    // 2D-to-3D off and EncAutoFlag. Every other field is left as it was.
    void getDefaultSettings(tagEncodeParamEx* param) const;
    // The lists for the record's current encoders; after change code 0 or 4 the record is first
    // fitted into what the new encoder takes.
    FormatSettingsLists getSettingsListsWithEncoderParam(tagEncodeParamEx* param) const;
    // 0 video encoder, 1 size, 2 frame rate, 3 video bit rate, 4 audio encoder, 5 channels,
    // 6 sample rate, 7 audio bit rate: what the user changed before the next list call.
    void setChangeItemType(int code) const { m_changeType.store(code); }
    // 0, or kFormatCodec*Missing when an editing encoder of the format is missing.
    int checkCodec() const;

    // The ffmpeg tool's output arguments for `param` in this format (codecs, rates, muxer), without
    // the output path. Empty when an encoder is missing.
    QStringList ffmpegOutputArguments(const tagEncodeParamEx& param) const;

    // Lower case without blanks, "," turned into "-": the hardware name of a title.
    static QString normalizedFormatName(const QString& title);

private:
    QStringList listFor(const QString& key, const QString& fallbackName) const;
    void snapIntoCaps(tagEncodeParamEx* param, const FormatSettingsLists& lists) const;
    FormatSettingsLists buildLists(const tagEncodeParamEx& param) const;

    FormatItemData d;
    const FormatCatalogue* m_catalogue;
    FormatCategory* m_category;
    EncFormatMgr* m_manager = nullptr;
    mutable std::atomic<int> m_changeType{-1};
};
