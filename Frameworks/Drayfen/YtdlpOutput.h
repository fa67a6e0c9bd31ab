#pragma once

#include "Drayfen/QVMediaSniffingResult.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// Reading what the download tool prints: the JSON of an analysis and the progress lines of a
// download (see YtdlpCommand for the templates).
namespace YtdlpOutput {

struct PlaylistEntry {
    QString title;
    int64_t duration = 0;
    QString pageUrl;
};

struct Analysis {
    QVMediaSniffingResult result;
    QString thumbnailUrl;
    QString extension;
    bool isPlaylist = false;
    QString playlistTitle;
    QList<PlaylistEntry> entries;
};

// Nothing when the text is not a JSON object.
std::optional<Analysis> parseAnalysis(const QByteArray& json, bool automaticCaptions);

struct Progress {
    int64_t downloaded = 0;
    // 0 unknown; an estimate when the exact total is not given.
    int64_t total = 0;
    int64_t speed = 0;
    bool finished = false;
};
// Nothing for a line that is not a progress line.
std::optional<Progress> parseProgress(const QString& line);

// The path of a "file done" line, or an empty text.
QString parseFinishedFile(const QString& line);

// What a failure of the tool says to the user, from its error output: the first "ERROR:" line
// (else the last line) without that prefix and without the tool's advice on reporting the fault
// or updating the tool, ending with a full stop. Empty for no output.
QString errorSentence(const QStringList& errorLines);

} // namespace YtdlpOutput
