#pragma once

#include "Questrel/ID3Info.h"
#include "Questrel/ProgramInfo.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVariantMap>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// What the probe learnt about one source file: its programs and streams, tags and artwork. Made
// on a worker thread, read-only once handed out (shared through std::shared_ptr).
class QVMediaFileInfo {
public:
    QVMediaFileInfo() = default;
    explicit QVMediaFileInfo(const QString& mediaFilePath);
    virtual ~QVMediaFileInfo();
    QVMediaFileInfo(const QVMediaFileInfo&) = default;
    QVMediaFileInfo& operator=(const QVMediaFileInfo&) = default;

    // Probes `path` (any container the demuxers read). Fast load type 1 probes briefly (2 MB, 2 s),
    // 0 fully (10 MB, 10 s). Null with a sentence in `error` when the file cannot be read as media.
    // Any thread.
    static std::shared_ptr<QVMediaFileInfo> create(const QString& path, int32_t fastLoadType = 0,
                                                   QString* error = nullptr, const std::atomic<bool>* cancel = nullptr);

    QString mediaFilePath() const { return m_path; }
    // The file's name without folder and extension.
    QString mediaFileName() const;
    void setMediaFileName(const QString& name) { m_name = name; }

    int64_t bitRate() const { return m_bitRate; } // bits per second of the whole source; 0 unknown
    void setBitRate(int64_t bitRate) { m_bitRate = bitRate; }
    // The demuxer's short name ("mov,mp4,m4a,3gp,3g2,mj2", "mpeg", "dvd").
    QString formatName() const { return m_formatName; }
    void setFormatName(const QString& name) { m_formatName = name; }
    bool isSeekable() const { return m_seekable; }
    void setIsSeekable(bool seekable) { m_seekable = seekable; }

    const std::vector<std::shared_ptr<ProgramInfo>>& programInfos() const { return m_programs; }
    void addProgramInfo(std::shared_ptr<ProgramInfo> program) { m_programs.push_back(std::move(program)); }

    // Sources that consist of several files (a disc's titles as files) list them as children.
    size_t childFileCount() const { return m_children.size(); }
    std::shared_ptr<QVMediaFileInfo> mediafileInfoAtchildFileIndex(size_t index) const;
    void addChildFileInfo(std::shared_ptr<QVMediaFileInfo> child) { m_children.push_back(std::move(child)); }

    // When the recording was made: the first video stream's creation time, else the container's,
    // else the file's modification time; invalid when none is known.
    QDateTime recordingTime() const { return m_recordingTime; }
    void setRecordingTime(const QDateTime& time) { m_recordingTime = time; }

    // The container's tags, lower-case keys.
    QVariantMap tags() const { return m_tags; }
    void setTags(const QVariantMap& tags) { m_tags = tags; }
    const ID3Info& id3Info() const { return m_id3; }
    void setID3Info(const ID3Info& info) { m_id3 = info; }
    // The attached cover picture; null when the source has none.
    QImage artwork() const { return m_artwork; }
    void setArtwork(const QImage& image) { m_artwork = image; }
    // The attached picture's bytes as the source stores them (JPEG or PNG), so a conversion can
    // carry the cover over unchanged; empty when there is none.
    QByteArray artworkData() const { return m_artworkData; }
    void setArtworkData(const QByteArray& data) { m_artworkData = data; }

    // For subtitle files: the character set the text was read in (IANA name).
    QString characterEncoding() const { return m_charset; }
    void setCharacterEncoding(const QString& charset) { m_charset = charset; }

private:
    QString m_path;
    QString m_name;
    int64_t m_bitRate = 0;
    QString m_formatName;
    bool m_seekable = false;
    std::vector<std::shared_ptr<ProgramInfo>> m_programs;
    std::vector<std::shared_ptr<QVMediaFileInfo>> m_children;
    QVariantMap m_tags;
    QDateTime m_recordingTime;
    ID3Info m_id3;
    QImage m_artwork;
    QByteArray m_artworkData;
    QString m_charset;
};
