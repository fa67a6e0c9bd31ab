#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// The argument lists the engine gives the download tool. Every run ignores the user's own
// configuration and never updates the tool; the link always comes last, after "--", so a link
// starting with "-" cannot become an option. Secrets are never in a list: cookies and accounts
// travel in files of mode 0600 named here.
namespace YtdlpCommand {

inline const QString kProgressMarker = QStringLiteral("DRAYFEN-PROGRESS");
inline const QString kFileMarker = QStringLiteral("DRAYFEN-FILE");
// The base name of what a run writes inside the task's hidden folder.
inline const QString kMediaBaseName = QStringLiteral("media");

// Files and browser that carry a run's credentials; empty members are left out.
struct Credentials {
    QString cookieFile;
    QString configFile;
    QString browser;
};

// The container asked for as a file extension: "mp4" from "mp4 " or "mp4v", "webm" from
// "webm"; "mp4" when nothing usable is given.
QString containerFromFormat(const QString& format);

// The format selector: for video the best video at or below `quality` lines in `container`
// with the best audio (any container when none fits, the best single file last); for audio only
// the best audio.
QString formatSelector(int32_t contents, int32_t quality, const QString& container);

QStringList analysisArguments(const QString& url, bool playlist, const Credentials& credentials);

struct DownloadRequest {
    QString url;
    QString folder;
    QString ffmpeg;
    QString formatSelector;
    QString container;
    int32_t contents = 0;
    QString subtitleCode;
    bool automaticCaptions = false;
    bool speedup = false;
    bool resume = false;
    Credentials credentials;
};
QStringList downloadArguments(const DownloadRequest& request);

QStringList loginCheckArguments(const QString& url, const QString& configFile);

} // namespace YtdlpCommand
