/*
 * Builds the argument lists for the download tool's analysis, download and login-check runs. Each
 * list starts with the shared options, goes on with what the run needs and its credential options,
 * and ends with "--" and the link. The functions keep no state and start no process. A download
 * takes its format selector ready-made from the request, so formatSelector has to be called before
 * downloadArguments, with the same contents and container.
 */
#include "Drayfen/YtdlpCommand.h"

#include "Drayfen/DrayfenConstants.h"

namespace {

using namespace DrayfenConstants;

const QStringList kContainers = {QStringLiteral("mp4"), QStringLiteral("webm"), QStringLiteral("mkv"),
                                 QStringLiteral("mov"), QStringLiteral("flv"),  QStringLiteral("3gp")};

// Contents with both bits, or with neither, count as video here, so they get a video selector and
// a merge container.
bool isAudioOnly(int32_t contents)
{
    return (contents & kContentAudio) != 0 && (contents & kContentVideo) == 0;
}

// An empty member drops the option together with its value. An option left without a value would
// take the next argument, here the closing "--", as its value.
void addCredentials(QStringList& arguments, const YtdlpCommand::Credentials& credentials)
{
    if (!credentials.configFile.isEmpty()) {
        arguments << QStringLiteral("--config-locations") << credentials.configFile;
    }
    if (!credentials.cookieFile.isEmpty()) {
        arguments << QStringLiteral("--cookies") << credentials.cookieFile;
    }
    if (!credentials.browser.isEmpty()) {
        arguments << QStringLiteral("--cookies-from-browser") << credentials.browser;
    }
}

QStringList commonArguments()
{
    // No user configuration (it could move files where the engine does not look), one progress
    // line per update.
    return {QStringLiteral("--ignore-config"), QStringLiteral("--newline")};
}

} // namespace

namespace YtdlpCommand {

QString containerFromFormat(const QString& format)
{
    // Trimming and lowering come first, so " M4V " is compared as "m4v" and becomes "mp4".
    QString text = format.trimmed().toLower();
    if (text == QLatin1String("mp4v") || text == QLatin1String("m4v")) {
        text = QStringLiteral("mp4");
    }
    // The answer is one of kContainers whatever came in ("avi" gives "mp4"), so text from outside
    // never reaches the selector's [ext=...] filter through it.
    return kContainers.contains(text) ? text : QStringLiteral("mp4");
}

QString formatSelector(int32_t contents, int32_t quality, const QString& container)
{
    // Best audio-only format, else the best single file, from which -x in downloadArguments then
    // takes the sound.
    if (isAudioOnly(contents)) {
        return QStringLiteral("ba/b");
    }
    const int32_t lines = quality > 0 ? quality : kDefaultResolution;
    // "<=?": a format whose height the page does not give still qualifies.
    const QString height = QStringLiteral("[height<=?%1]").arg(lines);
    const QString ext = QStringLiteral("[ext=%1]").arg(container);
    // The tool tries the alternatives between slashes from left to right. For 1080 and "mp4" they
    // are bv*[height<=?1080][ext=mp4]+ba, then b with both filters, then the same pair with the
    // height filter alone, then plain b. That last one has no height limit, so it can give a
    // picture taller than asked for.
    return QStringLiteral("bv*%1%2+ba/b%1%2/bv*%1+ba/b%1/b").arg(height, ext);
}

QStringList analysisArguments(const QString& url, bool playlist, const Credentials& credentials)
{
    QStringList arguments = commonArguments();
    // -J prints one JSON document instead of downloading; --flat-playlist lists the entries
    // without opening each one's page, which keeps long lists quick.
    arguments << (playlist ? QStringLiteral("--flat-playlist") : QStringLiteral("--no-playlist"))
              << QStringLiteral("-J");
    addCredentials(arguments, credentials);
    arguments << QStringLiteral("--") << url;
    return arguments;
}

QStringList downloadArguments(const DownloadRequest& request)
{
    QStringList arguments = commonArguments();
    // --print below makes the tool quiet; --progress brings the progress lines back, and
    // --no-simulate makes sure that files are written.
    arguments << QStringLiteral("--progress") << QStringLiteral("--no-simulate") << QStringLiteral("--no-playlist")
              << QStringLiteral("-f") << request.formatSelector;
    // Sound is converted to mp3 whatever the request's container says; the container matters only
    // to the video branch.
    if (isAudioOnly(request.contents)) {
        arguments << QStringLiteral("-x") << QStringLiteral("--audio-format") << QStringLiteral("mp3");
    } else {
        arguments << QStringLiteral("--merge-output-format") << request.container;
    }
    if ((request.contents & kContentSubtitle) != 0 && !request.subtitleCode.isEmpty() &&
        request.subtitleCode != kSubtitleNone) {
        arguments << QStringLiteral("--write-subs") << QStringLiteral("--sub-langs") << request.subtitleCode;
        if (request.automaticCaptions) {
            arguments << QStringLiteral("--write-auto-subs");
        }
    }
    if (!request.ffmpeg.isEmpty()) {
        arguments << QStringLiteral("--ffmpeg-location") << request.ffmpeg;
    }
    if (request.speedup) {
        arguments << QStringLiteral("--concurrent-fragments") << QStringLiteral("4");
    }
    if (request.resume) {
        arguments << QStringLiteral("--continue");
    }
    // The template prints the marker and five fields, and parseProgress accepts exactly those six
    // words in this order, so both have to change together. The path is printed at after_move,
    // once the file has its final place.
    arguments << QStringLiteral("-P") << request.folder << QStringLiteral("-o")
              << kMediaBaseName + QStringLiteral(".%(ext)s") << QStringLiteral("--progress-template")
              << QStringLiteral("download:") + kProgressMarker +
                     QStringLiteral(" %(progress.downloaded_bytes)s %(progress.total_bytes)s "
                                    "%(progress.total_bytes_estimate)s %(progress.speed)s %(progress.status)s")
              << QStringLiteral("--print")
              << QStringLiteral("after_move:") + kFileMarker + QStringLiteral(" %(filepath)s");
    addCredentials(arguments, request.credentials);
    arguments << QStringLiteral("--") << request.url;
    return arguments;
}

QStringList loginCheckArguments(const QString& url, const QString& configFile)
{
    QStringList arguments = commonArguments();
    arguments << QStringLiteral("--simulate") << QStringLiteral("--no-playlist");
    // Only the configuration file is passed, with no cookie file or browser, so a login kept in
    // those does not take part in the check.
    addCredentials(arguments, Credentials{QString(), configFile, QString()});
    arguments << QStringLiteral("--") << url;
    return arguments;
}

} // namespace YtdlpCommand
