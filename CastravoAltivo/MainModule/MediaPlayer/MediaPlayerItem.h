#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

// What the player window plays: a local file (source type 1) or a title of a disc (source type
// 3), with its external subtitle files and the streams to start with. A plain value; GUI thread.
class MediaPlayerItem {
public:
    static constexpr int32_t kSourceTypeLocalFile = 1;
    static constexpr int32_t kSourceTypeDiscTitle = 3;

    // A local file with those external subtitles (none for an empty list).
    static std::shared_ptr<MediaPlayerItem> playItemWithFilePath(const QString& path, const QStringList& exSubtitles);

    QString filePath() const { return m_filePath; }
    QStringList exSubtitles() const { return m_exSubtitles; }
    void setExSubtitles(const QStringList& files) { m_exSubtitles = files; }
    int32_t sourceType() const { return m_sourceType; }
    void setSourceType(int32_t type) { m_sourceType = type; }
    // Empty when no external subtitle is chosen.
    QString selectedExternalSubtitle() const { return m_selectedExternalSubtitle; }
    void setSelectedExternalSubtitle(const QString& path) { m_selectedExternalSubtitle = path; }
    // -1 when none is chosen.
    int32_t selectedInnerSubtitleId() const { return m_selectedInnerSubtitleId; }
    void setSelectedInnerSubtitleId(int32_t id) { m_selectedInnerSubtitleId = id; }
    // The disc title's program; -1 for a file.
    int32_t programID() const { return m_programID; }
    void setProgramID(int32_t id) { m_programID = id; }
    // -1 for the player's own choice.
    int32_t audioStreamID() const { return m_audioStreamID; }
    void setAudioStreamID(int32_t id) { m_audioStreamID = id; }

private:
    QString m_filePath;
    QStringList m_exSubtitles;
    int32_t m_sourceType = kSourceTypeLocalFile;
    QString m_selectedExternalSubtitle;
    int32_t m_selectedInnerSubtitleId = -1;
    int32_t m_programID = -1;
    int32_t m_audioStreamID = -1;
};
