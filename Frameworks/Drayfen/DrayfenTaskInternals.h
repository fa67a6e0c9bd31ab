#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>
#include <vector>

// One byte range of a direct download fetched on its own connection: [start, end), of which
// `done` bytes are on disk.
struct DirectSegment {
    int64_t start = 0;
    int64_t end = 0;
    int64_t done = 0;
    bool operator==(const DirectSegment&) const = default;
};

// What the engine keeps of a task beyond its public fields. Everything but the secrets goes into
// the task's row (the ResumeData column holds it as versioned JSON).
struct DrayfenTaskInternals {
    // Whether the link is a media file fetched directly; unknown until its headers were read.
    std::optional<bool> isDirect;
    QString downloadUrl;
    QString etag;
    QString lastModified;
    bool acceptsRanges = false;
    std::vector<DirectSegment> segments;
    // The hidden folder inside the download directory that holds the partial files.
    QString partialFolder;
    QString formatSelector;
    QString subtitleCode;
    QString container;
    QString thumbnailUrl;
    QString mediaExtension;
    int64_t duration = 0;
    int32_t queuePosition = 0;
    QDateTime addDate;
    // An analysis asked for by addMediaSnifferTask: it waits for snifferTaskStartDownload.
    bool analysisOnly = false;
    // Kept in memory and in the keyring only; the row only says whether there are any.
    QString cookies;
    bool hasCookies = false;
    QVariantMap params;
    // What arrived failed the finished-file check: the next download fetches it from nothing.
    bool fetchAnew = false;
    // The stored state of a task loaded from a row it could not read, written back unchanged
    // until the task has a state of its own, so nothing of it is lost.
    QByteArray unreadResumeData;

    static constexpr int kResumeDataVersion = 1;
    QByteArray resumeData(const QString& playlistName, const QString& playlistUUID, int32_t indexInPlaylist) const;
    // Nothing when the data is not JSON of this version with the right types.
    struct Playlist {
        QString name;
        QString uuid;
        int32_t index = 0;
    };
    static std::optional<std::pair<DrayfenTaskInternals, Playlist>> fromResumeData(const QByteArray& data);
};
