#pragma once

#include "Questrel/ID3Info.h"
#include "Questrel/ProgramInfo.h"
#include "Questrel/QVMediaFileInfo.h"
#include "Questrel/TrimSection.h"
#include "Questrel/tagExternalSubtitle.h"
#include "Questrel/tagMediaInfo.h"
#include "Questrel/tagWatermarkEffect.h"

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <cstdint>
#include <memory>

// Kinds of item (mediaType).
inline constexpr int32_t kMediaTypeFile = 0;
inline constexpr int32_t kMediaTypeDVDTitle = 1;
inline constexpr int32_t kMediaTypeDVDChapter = 2;

// Keys of value()/setValue().
inline const QString kMediaItemIsNoSubtitleKey = QStringLiteral("isNoSubtitleKey");
inline const QString kMediaItemIsBurnKey = QStringLiteral("IsBurn");
inline const QString kMediaItemCreateAtKey = QStringLiteral("createAt");

// One media item: a source (a file, or a title of a disc), what the probe learnt about it, the
// settings of its output and its edits. Items are shared through std::shared_ptr between the
// lists, the edit windows and the engines. They are changed on the GUI thread only; an engine
// reads an item once when its task starts. Setters act at once. Record accessors return pointers
// into the item that stay valid for the item's life; callers change fields in place.
class IM_MediaItem : public std::enable_shared_from_this<IM_MediaItem> {
public:
    IM_MediaItem();
    explicit IM_MediaItem(const QString& mediaPath);
    // An item from a record alone, without probing (a disc path, or a copy of another record).
    explicit IM_MediaItem(const tagMediaInfo& mediaInfo, int32_t mediaType = kMediaTypeFile);
    // An item for one program of a probed source, with the defaults of a fresh item: no format,
    // full-frame crop, volume 100, own sound kept, no track chosen by index, no trim sections.
    IM_MediaItem(std::shared_ptr<ProgramInfo> programInfo, std::shared_ptr<QVMediaFileInfo> fileInfo);
    // An item for one title of a disc (media type 1).
    static std::shared_ptr<IM_MediaItem> createDVDItemWithTitleInfo(std::shared_ptr<ProgramInfo> titleInfo,
                                                                    std::shared_ptr<QVMediaFileInfo> fileInfo);
    virtual ~IM_MediaItem();
    IM_MediaItem(const IM_MediaItem&) = delete;
    IM_MediaItem& operator=(const IM_MediaItem&) = delete;

    // A deep copy: records, sections, children and the extension slot are copied, nothing shared.
    std::shared_ptr<IM_MediaItem> copy() const;

    // Sources of a merge, in output order.
    void addChild(std::shared_ptr<IM_MediaItem> child);
    bool hasChild() const { return !m_children.isEmpty(); }
    const QList<std::shared_ptr<IM_MediaItem>>& children() const { return m_children; }
    bool isGroup() const { return hasChild(); }

    // ---- source
    QString mediaPath() const;
    void setMediaPath(const QString& path);
    int32_t mediaType() const { return m_mediaType; }
    void setMediaType(int32_t type) { m_mediaType = type; }
    bool isDVDTitle() const { return m_mediaType == kMediaTypeDVDTitle; }
    bool isDVDChapter() const { return m_mediaType == kMediaTypeDVDChapter; }
    bool hasVideo() const { return m_hasVideo; }
    void setHasVideo(bool hasVideo) { m_hasVideo = hasVideo; }
    bool hasAudio() const { return m_hasAudio; }
    void setHasAudio(bool hasAudio) { m_hasAudio = hasAudio; }
    // The displayed source picture size.
    int32_t width() const { return m_mediaInfo.srcWidth; }
    int32_t height() const { return m_mediaInfo.srcHeight; }
    VideoSrcInfo videoInfo() const;
    double length() const { return m_length; } // seconds
    void setLength(double seconds);
    double begin() const { return m_begin; } // seconds from the start of the source
    void setBegin(double seconds) { m_begin = seconds; }
    QString srcLength() const; // "HH:MM:SS" of length
    QString dstLength() const; // "HH:MM:SS" of trimLength
    std::shared_ptr<ProgramInfo> programInfo() const { return m_programInfo; }
    std::shared_ptr<QVMediaFileInfo> mediaFileInfo() const { return m_fileInfo; }
    ID3Info* id3Info() { return &m_id3; }
    const ID3Info* id3Info() const { return &m_id3; }
    bool hasLoadID3Info() const { return m_hasLoadID3Info; }
    void setHasLoadID3Info(bool loaded) { m_hasLoadID3Info = loaded; }
    // Mode 0 files whose demuxer can seek.
    bool canTryLossless() const;
    // Whether the output container takes tags / several audio and subtitle tracks.
    bool supportMetadata() const;
    bool formatSupportMultiTrack() const;
    QDateTime fileCreateDate() const;
    // The sort key of camcorder clips: when the source was recorded, as the loader read it (when
    // the item was made otherwise).
    QDateTime createAt() const { return m_createAt; }
    void setCreateAt(const QDateTime& time) { m_createAt = time; }

    tagMediaInfo* mediaInfo() { return &m_mediaInfo; }
    const tagMediaInfo* mediaInfo() const { return &m_mediaInfo; }

    // ---- output
    QString dstTitle() const { return m_dstTitle; }
    void setDstTitle(const QString& title) { m_dstTitle = title; }
    QString displayName() const { return m_dstTitle; }
    void setDisplayName(const QString& name) { m_dstTitle = name; }
    // The output file name: title plus extension; follows title changes.
    QString dstName() const;
    void setDstName(const QString& name);
    int32_t formatId() const { return m_formatId; }
    void setFormatId(int32_t formatId) { m_formatId = formatId; }
    tagEncodeParamEx* encodeParam() { return &m_mediaInfo.encodeParam; }
    const tagEncodeParamEx* encodeParam() const { return &m_mediaInfo.encodeParam; }
    // Copies the whole record in; null gives back a new item's record (no format, picture as it is).
    void setEncodeParam(const tagEncodeParamEx* param);
    QString originTitleForVR() const { return m_originTitleForVR; }
    void setOriginTitleForVR(const QString& title) { m_originTitleForVR = title; }
    // There is no media library to export to here.
    bool exportToiTunes() const { return false; }
    void setExportToiTunes(bool) {}
    bool existsOutputFileTitle(const QString& title) const { return m_dstTitle == title; }

    // ---- edits
    const QList<std::shared_ptr<TrimSection>>& trimSections() const { return m_trimSections; }
    void addTrimSection(std::shared_ptr<TrimSection> section);
    void addTrimSections(const QList<std::shared_ptr<TrimSection>>& sections);
    void insertTrimSection(std::shared_ptr<TrimSection> section, qsizetype index);
    // Removes that very section (by identity).
    void removeTrimSection(const std::shared_ptr<TrimSection>& section);
    void removeAllTrimSections() { m_trimSections.clear(); }
    // The first section's start; 0 without sections.
    double trimBegin() const;
    // The sum of the section lengths; length without sections.
    double trimLength() const;
    // Both replace the list by one section clamped to the source.
    void setTrimBegin(double seconds);
    void setTrimLength(double seconds);

    const tagRECT* cropRect() const { return &m_mediaInfo.crop; }
    void setCropRect(const tagRECT* rect);
    const tagRotationData* rotation() const { return &m_mediaInfo.rotation; }
    void setRotation(const tagRotationData* rotation);
    // 0 full screen (stretched), 1 original resolution (the default: the picture keeps its shape,
    // fitted inside the output size with black bars), 2 16:9, 3 4:3, 4 letterbox, 5 pan and scan.
    int32_t imageResizeModel() const { return m_imageResizeModel; }
    void setImageResizeModel(int32_t model);
    bool isIRMCropSize() const { return m_isIRMCropSize; }
    void setIsIRMCropSize(bool crop) { m_isIRMCropSize = crop; }
    tagEffectData* effect() { return &m_mediaInfo.effect; }
    const tagEffectData* effect() const { return &m_mediaInfo.effect; }

    bool enableWatermark() const { return m_enableWatermark; }
    void setEnableWatermark(bool enable) { m_enableWatermark = enable; }
    bool useImageWatermark() const { return m_useImageWatermark; }
    void setUseImageWatermark(bool useImage) { m_useImageWatermark = useImage; }
    tagWatermarkEffect* watermarkEffect() { return &m_watermark; }
    const tagWatermarkEffect* watermarkEffect() const { return &m_watermark; }
    int32_t watermarkOpacity() const { return m_watermark.opacity; }
    QString watermarkText() const { return m_watermark.text; }
    QString watermarkImagePath() const { return m_watermark.imagePath; }
    QString watermarkTextFontName() const { return m_watermark.fontName; }
    uint32_t watermarkTextFontSize() const { return m_watermark.fontSize; }
    QColor watermarkTextColor() const { return m_watermark.color; }

    bool bUse2Dto3D() const { return m_mediaInfo.encodeParam.bUse2Dto3D != 0; }
    void setBUse2Dto3D(bool use) { m_mediaInfo.encodeParam.bUse2Dto3D = use ? 1 : 0; }

    // VR layout of the source as the player shows it: 0 none, 1 left-right, 2 top-bottom; the
    // projection 0 flat, 1 180°, 2 360°. The mode also sets the record's VR pair.
    void setVrModeForPlayer(int32_t mode);
    int32_t vrModeForPlayer() const { return m_vrMode; }
    int32_t vrProjectForPlayer() const { return m_vrProject; }
    void setVrProjectForPlayer(int32_t project);

    // ---- tracks
    QStringList audioLangs() const;
    QStringList audioTrackDescriptions() const { return m_audioDescriptions; }
    int32_t indexOfSelectedAudioStream() const { return m_indexOfSelectedAudio; } // -1 none
    void setIndexOfSelectedAudioStream(int32_t index);
    int32_t iDOfSelectedVideoStream() const { return m_mediaInfo.selectedVideoStreamID; }
    void setIDOfSelectedVideoStream(int32_t id) { m_mediaInfo.selectedVideoStreamID = id; }
    int32_t iDOfSelectedAudioStream() const { return m_mediaInfo.selectedAudioStreamID; }
    void setIDOfSelectedAudioStream(int32_t id) { m_mediaInfo.selectedAudioStreamID = id; }
    int32_t iDOfSelectedSubtitle() const { return m_mediaInfo.selectedSubtitleID; }
    void setIDOfSelectedSubtitle(int32_t id) { m_mediaInfo.selectedSubtitleID = id; }

    // ---- subtitles
    QStringList subtitleDescriptions() const { return m_subtitleDescriptions; }
    QStringList subtitleLangs() const;
    QList<int32_t> subtitleIDs() const;
    int32_t indexOfSelectedSubtitle() const { return m_indexOfSelectedSubtitle; } // -1 none
    // Also sets iDOfSelectedSubtitle (-1 for none).
    void setIndexOfSelectedSubtitle(int32_t index);
    // Owned by the item; callers may sort or replace it in place.
    QStringList& externalSubtitlePathArray() { return m_externalSubtitlePaths; }
    const QStringList& externalSubtitlePathArray() const { return m_externalSubtitlePaths; }
    void setExternalSubtitlePathArray(const QStringList& paths) { m_externalSubtitlePaths = paths; }
    int32_t externalSubtitlePathIndexInArray() const { return m_externalSubtitleIndex; } // -1 none
    void setExternalSubtitlePathIndexInArray(int32_t index) { m_externalSubtitleIndex = index; }
    // The chosen external file; empty when none is chosen.
    QString externalSubtitlePath() const;
    bool useExternalSubtitle() const { return m_useExternalSubtitle; }
    void setUseExternalSubtitle(bool use) { m_useExternalSubtitle = use; }
    bool isNoSubtitle() const { return m_isNoSubtitle; }
    void setIsNoSubtitle(bool none) { m_isNoSubtitle = none; }
    bool isKeepAllSubtitle() const { return m_isKeepAllSubtitle; }
    void setIsKeepAllSubtitle(bool keep) { m_isKeepAllSubtitle = keep; }

    tagExternalSubtitle* externalSubtitle() { return &m_subtitleStyle; }
    const tagExternalSubtitle* externalSubtitle() const { return &m_subtitleStyle; }
    QString externalSubtitleFontName() const { return m_subtitleStyle.fontName; }
    int32_t externalSubtitleFontSize() const { return m_subtitleStyle.fontSize; }
    int32_t externalSubtitleFontStyle() const { return m_subtitleStyle.fontStyle; }
    QColor externalSubtitleColor() const { return m_subtitleStyle.color; }
    double externalSubtitleVerticalPosPercent() const { return m_subtitleStyle.verticalPosPercent; }
    int32_t externalSubtitleTrans() const { return m_subtitleStyle.transparency; }
    void setUseCustomSubPos(bool use) { m_subtitleStyle.useCustomSubPos = use; }
    // Font size = 5 % of the output picture height, 9 to 144 pixels.
    void resetSubTitleFontSize();
    // Adds (or with `reload` re-reads) an external subtitle file and chooses it. `charset` is an
    // IANA name, or empty to detect it; `language` an ISO 639 code or empty. False, with a log
    // line and the sentence in `error` (when given), when the file is missing, not a subtitle
    // file, holds no subtitle the engine can read, or its path or language is too long; the item
    // is then left as it was.
    bool loadExternalSubtitle(const QString& path, const QString& charset, const QString& language, bool reload,
                              QString* error = nullptr);

    // ---- key-value access for "isNoSubtitleKey", "IsBurn" (always false) and "createAt"
    QVariant value(const QString& key) const;
    void setValue(const QString& key, const QVariant& value);

    // ---- images
    QImage snapImage() const { return m_image; }
    QImage image() const { return m_image; }
    void setImage(const QImage& image) { m_image = image; }
    void initVideoImage() {}
    QString thumbnailPath() const { return m_thumbnailPath; }
    void setThumbnailPath(const QString& path) { m_thumbnailPath = path; }

    // State the application's extension of the item keeps; copied with the item.
    QVariantMap& extensionSlot() { return m_extension; }
    const QVariantMap& extensionSlot() const { return m_extension; }

    // ---- class methods
    // Bytes an output of `seconds` takes with the record's bit rates (the source's picture and
    // sound estimated where the record gives none).
    static int64_t estimateMacOSDiskSpaceWithMediaInfo(const tagMediaInfo* mediaInfo, double seconds);
    // Lower case, without dots.
    static QStringList arrayOfSupportedExternalSubtitleExtensions();

private:
    void fillFromProgram();
    void copyStateFrom(const IM_MediaItem& other);

    tagMediaInfo m_mediaInfo;
    int32_t m_mediaType = kMediaTypeFile;
    bool m_hasVideo = false;
    bool m_hasAudio = false;
    double m_length = 0.0;
    double m_begin = 0.0;
    std::shared_ptr<ProgramInfo> m_programInfo;
    std::shared_ptr<QVMediaFileInfo> m_fileInfo;
    ID3Info m_id3;
    bool m_hasLoadID3Info = false;
    QDateTime m_createAt;

    QString m_dstTitle;
    QString m_dstExtension;
    int32_t m_formatId = 0;
    QString m_originTitleForVR;

    QList<std::shared_ptr<TrimSection>> m_trimSections;
    int32_t m_imageResizeModel = 1;
    bool m_isIRMCropSize = false;
    bool m_enableWatermark = false;
    bool m_useImageWatermark = false;
    tagWatermarkEffect m_watermark;
    int32_t m_vrMode = 0;
    int32_t m_vrProject = 0;

    QStringList m_audioDescriptions;
    int32_t m_indexOfSelectedAudio = -1;
    QStringList m_subtitleDescriptions;
    int32_t m_indexOfSelectedSubtitle = -1;
    QStringList m_externalSubtitlePaths;
    int32_t m_externalSubtitleIndex = -1;
    bool m_useExternalSubtitle = false;
    bool m_isNoSubtitle = false;
    bool m_isKeepAllSubtitle = false;
    tagExternalSubtitle m_subtitleStyle;

    QImage m_image;
    QString m_thumbnailPath;
    QVariantMap m_extension;
    QList<std::shared_ptr<IM_MediaItem>> m_children;
};
