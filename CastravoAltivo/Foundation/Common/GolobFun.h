#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <optional>

// Small helpers used across the application: list texts (speeds, durations), link and time
// parsing, resolutions, colours from hex text, file names, HTML entities, the default images,
// system version tests, the video-site test, the final URL of a link, the application's custom
// settings and the log of failed downloads. Class methods only.
//
// Unless a method says otherwise it keeps no state and may be called from any thread.
class GolobFun {
public:
    GolobFun() = delete;

    // "%.1lld KB/S" below 2 MB/s, "%.1lld MB/S" below 2 GB/s, else "%lld GB/S": whole numbers of
    // 1000-based units, each rounded from the one below; a negative rate counts as 0.
    static QString speed(int64_t bytesPerSecond);
    // "1 second", "%lld seconds", "%.1f minutes" or "%.1f hours" (localised).
    static QString ConvertTimeToString(int64_t seconds);
    // A millisecond clock for differences only (elapsed real time of times(2)).
    static uint64_t timeGetTime();
    // Decodes the fixed set of upper-case percent escapes of download links; "%25" first, twice.
    static QString replacePercentString(const QString& text);
    // "h:m:s" (any number of colon-separated parts) to seconds; a part that is no number counts 0.
    // Saturated at the 64-bit limits.
    static int64_t convertStringToTime(const QString& text);
    // The standard frame height (0, 240, 360, 480, 720, 1080, 1440, 2160) nearest to the height of
    // "width*height"; the smaller wins a tie; 0 without "*".
    static int covertStringToResolution(const QString& text);
    // "#RRGGBB" or "0xRRGGBB" (blanks around allowed, any case); white for anything else.
    static QColor colorWithHexString(const QString& text);
    // A name that the file system takes: "*|:\"<>?\\/" and NUL become "_"; a name of 255 characters or
    // more keeps its first 249; the result never exceeds 255 bytes of UTF-8 (cut between
    // characters) and is never "", "." or "..".
    static QString validFileName(const QString& name);
    // Replaces the HTML entities of the "htmltrans" resource; the text unchanged without "&" and
    // ";" or without the resource. "&amp;" is decoded last, so "&amp;lt;" gives "&lt;".
    static QString convertHtml(const QString& text);

    // The resource images "defaultThumbnail" and "defaultWebIcon", loaded once; null when missing.
    static QImage defaultThumbnail();
    static QImage defaultWebIcon();

    // System version tests: "at least 10.6 / 10.7 / 10.8 / 10.9 / 10.13". Every release of this
    // system is past all of them, so each answers true.
    static bool isOSOfSnowLeopard();
    static bool isOSOfLion();
    static bool isOSOfMountainLion();
    static bool isMavericksOS();
    static bool isHighSierraOS();

    // True when the lower-cased text contains the video site's host name or its short-link host
    // name (Info.plist settings "YouTubeHostName" and "YouTubeShortHostName").
    static bool isYouTubeURL(const QString& text);

    // One GET on the calling worker thread (it runs its own event loop), redirects followed but
    // never from https to http: the HTTP status (0 without an answer), the address after the
    // redirects, and whether the host refused the connection. The whole request, data still
    // arriving or not, ends after `timeoutMs`, then as no answer.
    struct FinalUrlAnswer {
        int status = 0;
        QString finalUrl;
        bool connectionRefused = false;
        QByteArray body; // the first kFinalUrlBodyLimit bytes of the answer
    };
    static constexpr qint64 kFinalUrlBodyLimit = 64 * 1024;
    static FinalUrlAnswer requestFinalUrl(const QUrl& url, int timeoutMs);
    // Whether an address of the maker's services may be asked: https, or plain http to this
    // machine only (tests).
    static bool isSecureOrLoopback(const QUrl& url);

    // The text of the request failure answer of krnResponstString.
    static inline const QString kResponseErrorText = QStringLiteral("___RError____RError__RError");
    // Requests the link on a worker thread (30 s time-out, redirects followed) and calls `block`
    // there with the final URL after redirects when the answer is 200, else tries once more and
    // passes that answer's final URL, or kResponseErrorText. A text that is no URL calls nothing.
    // Only http and https links are requested; any other scheme answers kResponseErrorText.
    static void krnResponstString(const QString& url, std::function<void(const QString&)> block);

    // The application's custom settings: a small settings file ("custom.plist") in the user's
    // configuration folder. Invalid when the key has no value.
    static QVariant infoValueForKey(const QString& key);
    static void setInfoValue(const QVariant& value, const QString& key);
    // Forgets every custom setting and deletes the file.
    static void removeCustomPlist();

    // The failed-download log "DownloadFailedLog.plist" in the product's support folder: at most
    // 6 entries, oldest first, each {"core": engine core log text, "FailedURL": page link}.
    // Secrets (cookies, authorization, passwords, tokens) are removed from both before they are
    // stored. A log file that exists but cannot be read is left alone, and the log stays empty, for
    // the whole run.
    //
    // Queues the recording of one failure and returns at once; updates run one at a time, in the
    // order they were queued, on a worker thread. A link already in the log moves to the end.
    static void addDowbloadFailedLog(const QString& logFileId, const QString& url);
    // One log entry, or nothing when the engine's core log for the identifier is missing, shorter
    // than 11 characters, or the identifier is no plain file name.
    static std::optional<QVariantMap> createDowbloadFailedInfo(const QString& logFileId, const QString& url);
    // "Failed URL:" followed by "\n<link>" per logged link; a null text when the log is empty.
    static QString getLastFailedURLS();
    // Waits until every queued update of the log is written (at quit, and in tests).
    static void waitForDowbloadFailedLog();
    static QString downloadFailedLogPath();
    // The download engine's core log of one task: "<data home>/Drayfen/aLogs/<id>-core.log".
    static QString downloadEngineCoreLogPath(const QString& logFileId);

    // True when an external player of that name is on the PATH or installed as a desktop
    // application with the identifier "org.videolan.vlc".
    static bool isInstallVLC();
};
