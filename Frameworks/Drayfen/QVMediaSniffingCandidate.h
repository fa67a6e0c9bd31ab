#pragma once

#include <QString>

#include <cstdint>

// One video format an analysis offers.
class QVMediaSniffingCandidate {
public:
    QVMediaSniffingCandidate() = default;
    QVMediaSniffingCandidate(int32_t mediaQuality, uint32_t mediaFormat, int64_t fileSize);

    // Vertical resolution in lines; 0 when the page does not say.
    int32_t mediaQuality() const { return m_mediaQuality; }
    void setMediaQuality(int32_t lines) { m_mediaQuality = lines; }
    // The container as a four-character code, first character in the most significant byte
    // ('mp4 ', 'webm').
    uint32_t mediaFormat() const { return m_mediaFormat; }
    void setMediaFormat(uint32_t fourCC) { m_mediaFormat = fourCC; }
    // Bytes; 0 when unknown.
    int64_t fileSize() const { return m_fileSize; }
    void setFileSize(int64_t bytes) { m_fileSize = bytes; }

    // 'mp4 ' from "mp4": the first four characters, padded with blanks.
    static uint32_t fourCCFromExtension(const QString& extension);
    // The code's characters without the padding: "mp4" from 'mp4 '.
    static QString extensionFromFourCC(uint32_t fourCC);

    bool operator==(const QVMediaSniffingCandidate& other) const = default;

private:
    int32_t m_mediaQuality = 0;
    uint32_t m_mediaFormat = 0;
    int64_t m_fileSize = 0;
};
