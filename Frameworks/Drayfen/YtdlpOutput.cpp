/*
 * Turns the download tool's text into values: one JSON document into an Analysis, single output
 * lines into progress or a finished path, and error output into one sentence. The parsers keep no
 * state between calls. The line parsers answer empty for a line of another kind, so each output
 * line can be offered to both. Missing or unusable numbers become 0 rather than failing the parse.
 */
#include "Drayfen/YtdlpOutput.h"

#include "Drayfen/YtdlpCommand.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>

namespace {

int64_t wholeNumber(const QJsonValue& value)
{
    if (!value.isDouble()) {
        return 0;
    }
    const double number = value.toDouble();
    // The range is tested before the cast, because casting a double that int64_t cannot hold is
    // undefined. 9.0e15 lies just below 2^53, up to which a double holds every whole number
    // exactly. 12.9 gives 12; a negative number gives 0.
    return std::isfinite(number) && number > 0 && number < 9.0e15 ? int64_t(number) : 0;
}

// "NA" for fields the tool does not know.
int64_t progressNumber(const QString& text)
{
    bool ok = false;
    const double number = text.toDouble(&ok);
    // "NA" fails the conversion and "inf" or "nan" fails isfinite, so they all give 0; "1536.7"
    // gives 1536.
    return ok && std::isfinite(number) && number > 0 ? int64_t(number) : 0;
}

void readFormats(const QJsonObject& object, YtdlpOutput::Analysis& analysis)
{
    QJsonArray formats = object.value("formats").toArray();
    // A single-format page may give its one format at the top level only.
    if (formats.isEmpty() && object.contains("url")) {
        // The top-level object carries the same keys as an entry of "formats", so the loop can
        // read it as one.
        formats.append(object);
    }
    for (const QJsonValue& item : formats) {
        const QJsonObject format = item.toObject();
        const QString vcodec = format.value("vcodec").toString();
        // "none" is an audio-only format; a missing codec is a file the page did not describe.
        if (vcodec == QLatin1String("none") || format.value("ext").toString() == QLatin1String("mhtml")) {
            // An mhtml format is a storyboard, a set of preview pictures, and not a playable
            // video.
            continue;
        }
        // The exact size wins over the approximate one; with neither, the candidate keeps size 0.
        int64_t size = wholeNumber(format.value("filesize"));
        if (size == 0) {
            size = wholeNumber(format.value("filesize_approx"));
        }
        analysis.result.candidateMedias().append(QVMediaSniffingCandidate(
            int32_t(wholeNumber(format.value("height"))),
            QVMediaSniffingCandidate::fourCCFromExtension(format.value("ext").toString()), size));
    }
}

} // namespace

namespace YtdlpOutput {

std::optional<Analysis> parseAnalysis(const QByteArray& json, bool automaticCaptions)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Cut-off text fails to parse, and a valid document whose root is an array is refused too,
    // since all that follows reads keys.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    QJsonObject object = document.object();
    Analysis analysis;
    if (object.value("_type").toString() == QLatin1String("playlist")) {
        analysis.isPlaylist = true;
        analysis.playlistTitle = object.value("title").toString();
        const QString pageUrl = object.value("webpage_url").toString();
        for (const QJsonValue& item : object.value("entries").toArray()) {
            const QJsonObject entry = item.toObject();
            QString url = entry.value("url").toString();
            if (url.isEmpty()) {
                url = entry.value("webpage_url").toString();
            }
            // An entry without either link could not be opened later, so it is left out of the
            // list.
            if (url.isEmpty()) {
                continue;
            }
            analysis.entries.append({entry.value("title").toString(), wholeNumber(entry.value("duration")), url});
        }
        // A video link whose page holds several: the first one is the video.
        const QJsonArray entries = object.value("entries").toArray();
        // From here on `object` is the first entry, so the title, formats and subtitles below
        // describe that video while playlistTitle keeps the list's. It comes from the raw array,
        // so an entry skipped above for want of a link still counts. An empty playlist leaves the
        // playlist object in place.
        if (!entries.isEmpty() && entries.first().isObject()) {
            object = entries.first().toObject();
        }
    }
    // The playlist's title stands in only when "title" is missing or not a string; an empty title
    // stays empty.
    analysis.result.setMediaTitle(object.value("title").toString(analysis.playlistTitle));
    analysis.result.setDuration(wholeNumber(object.value("duration")));
    analysis.thumbnailUrl = object.value("thumbnail").toString();
    analysis.extension = object.value("ext").toString();
    readFormats(object, analysis);
    QStringList subtitles = object.value("subtitles").toObject().keys();
    if (automaticCaptions) {
        // Automatic captions follow the real subtitles and never repeat a code: "en", "fr" with
        // automatic "de", "en" gives "en", "fr", "de".
        for (const QString& code : object.value("automatic_captions").toObject().keys()) {
            if (!subtitles.contains(code)) {
                subtitles.append(code);
            }
        }
    }
    // The tool lists a stream's chat replay among the subtitles, but it is not a subtitle
    // language.
    subtitles.removeAll(QStringLiteral("live_chat"));
    analysis.result.setCandidateSubtitles(subtitles);
    return analysis;
}

std::optional<Progress> parseProgress(const QString& line)
{
    // "DRAYFEN-PROGRESS 1024 NA 4096.5 512 downloading" gives downloaded 1024, total 4096 from the
    // estimate, speed 512 and finished false. Any other number of words means that the line is not
    // ours.
    const QStringList fields = line.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (fields.size() != 6 || fields[0] != YtdlpCommand::kProgressMarker) {
        return std::nullopt;
    }
    Progress progress;
    progress.downloaded = progressNumber(fields[1]);
    progress.total = progressNumber(fields[2]);
    if (progress.total == 0) {
        progress.total = progressNumber(fields[3]);
    }
    progress.speed = progressNumber(fields[4]);
    progress.finished = fields[5] == QLatin1String("finished");
    return progress;
}

QString parseFinishedFile(const QString& line)
{
    // The marker must open the line and be followed by a space. Trimming takes off the line end,
    // while spaces inside the path stay.
    const QString prefix = YtdlpCommand::kFileMarker + QLatin1Char(' ');
    return line.startsWith(prefix) ? line.mid(prefix.size()).trimmed() : QString();
}

QString errorSentence(const QStringList& errorLines)
{
    QString text;
    for (const QString& line : errorLines) {
        if (line.trimmed().startsWith(QLatin1String("ERROR:"))) {
            // 6 is the length of "ERROR:"; the space after it goes with the trimming further down.
            text = line.trimmed().mid(6);
            break;
        }
    }
    // Also reached when the first "ERROR:" line has nothing after its prefix.
    if (text.isEmpty() && !errorLines.isEmpty()) {
        text = errorLines.last();
    }
    // The tool's advice is for its own users: this engine neither files its reports nor lets it
    // update itself. The advice runs to the end of the line.
    static const QRegularExpression advice(
        QStringLiteral(R"([;,]?\s*(please report this issue|confirm you are on the latest version|make sure you are )"
                       R"(using the latest version|you are using an outdated version|please update|use --verbose|)"
                       R"(see\s+\S+\s+on how to update|type\s+\S+\s+-U\b).*$)"),
        QRegularExpression::CaseInsensitiveOption);
    // "Video unavailable; please report this issue on ..." becomes "Video unavailable", as the
    // pattern takes the separator before the advice too. A line that is all advice ends up empty,
    // and so does the answer.
    text.remove(advice);
    text = text.trimmed();
    // Marks can be left in a row with spaces between them: "Failed - :" loses ":" and then "-",
    // giving "Failed".
    while (!text.isEmpty() && QStringLiteral(";:,-").contains(text.back())) {
        text.chop(1);
        text = text.trimmed();
    }
    if (!text.isEmpty() && !QStringLiteral(".!?").contains(text.back())) {
        text += QLatin1Char('.');
    }
    return text;
}

} // namespace YtdlpOutput
