/*
 * Turns a link or an app-scheme request handed to the main window into tasks for the Download
 * page. handleGetURLEvent sorts the text into three paths: a scheme request with the playlist
 * marker goes to downloadAll, another scheme request is decoded into fields, and anything else is
 * itself the link. Each address passes through formatMutiURL, and a null result stops that request
 * or skips that playlist entry. Cookie values are replaced before a request is logged. The only
 * state kept between calls is the time of the last accepted plain link, which limits how often
 * such links are taken.
 */
#include "BasicModule/AddToTaskAnimationWnd/AddToTaskAnimationWnd.h"
#include "Basterra/IM_Logger.h"
#include "Basterra/LoggedValue.h"
#include "Drayfen/DrayfenConstants.h"
#include "Foundation/CocoaAdditions/DataAdditions.h"
#include "Foundation/CocoaAdditions/StringURL.h"
#include "Foundation/CocoaControl/Window/CustomTitleBarWindow.h"
#include "Foundation/Common/GolobFun.h"
#include "Foundation/Common/SecretRedaction.h"
#include "MainModule/AppEntry/MainWindowCtrl.h"
#include "MainModule/AppEntry/QMSimpleWindow.h"

#include <QApplication>
#include <QStringDecoder>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <optional>

#include <iconv.h>

namespace {

const QString kPageUrl = QStringLiteral("pageUrl");
const QString kResolution = QStringLiteral("resolution");
const QString kCookies = QStringLiteral("cookies");
const QString kTitle = QStringLiteral("title");
const QString kDuration = QStringLiteral("duration");
const QString kAudioOnly = QStringLiteral("MP3");
const QString kNull = QStringLiteral("null");

// Fields joined by the separator; the first "=" splits; a field without "=" is skipped; a later
// key replaces an earlier one.
QVariantMap parseFields(const QString& text, bool nullIsEmpty)
{
    QVariantMap fields;
    for (const QString& field : text.split(MainWindowCtrl::kFieldSeparator)) {
        // Only the first "=" counts, so "title=a=b" gives the key "title" with the value "a=b".
        const qsizetype split = field.indexOf(QLatin1Char('='));
        if (split < 0) {
            continue;
        }
        QString value = field.mid(split + 1);
        if (nullIsEmpty && value == kNull) {
            value = QString();
        }
        // The value emptied above is a null QString; it is stored as an empty, non-null one, so
        // the key stays in the map with a real text value.
        fields.insert(field.left(split), value.isNull() ? QStringLiteral("") : value);
    }
    return fields;
}

// The request as it may be logged: cookie values are taken out before the general redaction, which
// does not know this form's separators.
QString redactedRequest(const QString& decoded)
{
    QStringList fields = decoded.split(MainWindowCtrl::kFieldSeparator);
    for (QString& field : fields) {
        const qsizetype split = field.indexOf(QLatin1Char('='));
        // The name is trimmed and compared without case, which is wider than the exact key lookup
        // in handleGetURLEvent: " Cookies=x" is hidden in the log too.
        if (split > 0 && field.left(split).trimmed().compare(kCookies, Qt::CaseInsensitive) == 0) {
            field = field.left(split + 1) + SecretRedaction::kRedacted;
        }
    }
    return SecretRedaction::redact(fields.join(MainWindowCtrl::kFieldSeparator));
}

// The leading decimal digits' value; 0 without any.
int32_t leadingInteger(const QString& text)
{
    int64_t value = 0;
    for (const QChar c : text) {
        // isDigit also accepts digits of other scripts, for which subtracting '0' would give
        // nonsense, so the scan stops at anything outside ASCII.
        if (!c.isDigit() || c.unicode() > 0x7F) {
            break;
        }
        // Clamping at each step keeps the 64-bit product small however long the digits run.
        // "1080p" goes 1, 10, 108, 1080 and stops at the "p".
        value = std::min<int64_t>(value * 10 + (c.unicode() - '0'), INT32_MAX);
    }
    return int32_t(value);
}

// Percent escapes to bytes; none when an escape is malformed.
std::optional<QByteArray> percentDecoded(const QString& text)
{
    const QByteArray in = text.toUtf8();
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in.at(i) != '%') {
            out.append(in.at(i));
            continue;
        }
        // Both digits must lie inside the text, so a "%" among the last two bytes is malformed.
        // The uchar casts are needed because isxdigit is undefined for negative values.
        if (i + 2 >= in.size() || !std::isxdigit(uchar(in.at(i + 1))) || !std::isxdigit(uchar(in.at(i + 2)))) {
            return std::nullopt;
        }
        out.append(char(QByteArray(in.constData() + i + 1, 2).toInt(nullptr, 16)));
        // Together with the loop's own step this passes the whole escape: "%41" appends the byte
        // 0x41 and goes on after the "1".
        i += 2;
    }
    return out;
}

// Reads the bytes as Mac Roman and gives their text, or none when iconv has no such converter or
// stops before the end of the input. parseURL turns to it once UTF-8 has failed.
std::optional<QString> fromMacRoman(const QByteArray& bytes)
{
    iconv_t converter = iconv_open("UTF-8", "MACINTOSH");
    if (converter == iconv_t(-1)) {
        return std::nullopt;
    }
    QByteArray in = bytes;
    // A UTF-8 character takes at most four bytes, so the buffer holds any result; the extra four
    // keep it from being empty for empty input.
    QByteArray out(in.size() * 4 + 4, '\0');
    char* inPtr = in.data();
    size_t inLeft = size_t(in.size());
    char* outPtr = out.data();
    size_t outLeft = size_t(out.size());
    const size_t result = iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(converter);
    if (result == size_t(-1) || inLeft != 0) {
        return std::nullopt;
    }
    // iconv lowers outLeft by what it writes, so the difference is the length of the converted
    // text.
    out.truncate(out.size() - qsizetype(outLeft));
    return QString::fromUtf8(out);
}

// What is handed to the Download page, for the log; cookie values stay out of it.
void logDownloadRequest(const QString& link, const QVariantMap& params, qsizetype entries = -1)
{
    QStringList parts;
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        parts << it.key() + QLatin1Char('=') +
                     (it.key() == DrayfenConstants::kParamCookies ? SecretRedaction::kRedacted
                                                                  : LoggedValue::capped(it.value().toString()));
    }
    // The default of -1 marks a request without an entry list, and no count is logged for it.
    if (entries >= 0) {
        parts << QStringLiteral("entries=%1").arg(entries);
    }
    IM_Logger::share().logInfo("download request %s %s", qUtf8Printable(SecretRedaction::forLog(link)),
                               qUtf8Printable(parts.join(QLatin1Char(' '))));
}

// The steady clock does not follow changes of the system time, so the interval between two links
// cannot come out negative.
int64_t steadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// The playlist form, where a value of exactly "null" stands for no value. A single scheme request
// calls parseFields with false and keeps that text as it is.
QVariantMap MainWindowCtrl::parseURLToDictionary(const QString& text)
{
    return parseFields(text, true);
}

// Undoes percent escapes by trying UTF-8 and then Mac Roman, and returns the text unchanged when
// neither works. "100% sure" comes back as it is, since "% s" is no escape; "%8E" is not valid
// UTF-8 and becomes "é" by way of Mac Roman.
QString MainWindowCtrl::parseURL(const QString& text)
{
    const std::optional<QByteArray> bytes = percentDecoded(text);
    if (!bytes) {
        return text;
    }
    // Stateless makes a sequence cut off at the end count as an error instead of being held back
    // for a next call, so hasError covers the whole input.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString asUtf8 = utf8.decode(*bytes);
    if (!utf8.hasError()) {
        return asUtf8;
    }
    if (std::all_of(bytes->cbegin(), bytes->cend(), [](char c) { return uchar(c) < 0x80; })) {
        return QString::fromLatin1(*bytes);
    }
    return fromMacRoman(*bytes).value_or(text);
}

// Uses the first line only. Callers test the result with isNull, so a refused address must stay a
// null QString.
QString MainWindowCtrl::formatMutiURL(const QString& text)
{
    const QString line = text.section(QLatin1Char('\n'), 0, 0);
    switch (StringURL::linkPrefix(line)) {
    case StringURL::LinkPrefix::WebScheme:
        return GolobFun::replacePercentString(line);
    case StringURL::LinkPrefix::Www:
        return GolobFun::replacePercentString(QStringLiteral("http://") + line);
    case StringURL::LinkPrefix::None:
        break;
    }
    return {};
}

void MainWindowCtrl::handleGetURLEvent(const QString& text)
{
    // Both refusals come before the view changes, so a dropped request leaves the window as it
    // was.
    if (QApplication::activeModalWidget()) {
        IM_Logger::share().logInfo("URL request dropped: a modal window runs");
        return;
    }
    if (!allowDownload()) {
        IM_Logger::share().logInfo("URL request dropped: downloading is not offered");
        return;
    }
    QString link;
    bool isScheme = false;
    QVariantMap fields;
    // The prefix is searched for in the whole text, not just at its start, and what stands before
    // it is ignored.
    const qsizetype schemeAt = text.indexOf(kSchemePrefix);
    if (schemeAt >= 0) {
        isScheme = true;
        const QByteArray data = DataAdditions::dataWithBase64EncodedString(text.mid(schemeAt + kSchemePrefix.size()));
        const QString decoded = QString::fromUtf8(data);
        // Invalid Base64 decodes to anything: bytes that are no text are logged escaped. A little
        // more than a line's worth is redacted, so a secret the cut runs through is still found.
        IM_Logger::share().logInfo("Decode scheme:%s",
                                   qUtf8Printable(LoggedValue::capped(redactedRequest(
                                       LoggedValue::escapedBytes(data, 4 * LoggedValue::kMaxCharacters)))));
        // downloadAll gets only what follows the marker and opens the Download page itself, hence
        // the return before the steps below.
        const qsizetype playlistAt = decoded.indexOf(kPlaylistMarker, 0, Qt::CaseInsensitive);
        if (!decoded.isEmpty() && playlistAt >= 0) {
            downloadAll(decoded.mid(playlistAt + kPlaylistMarker.size()));
            return;
        }
        fields = parseFields(decoded, false);
        link = fields.value(kPageUrl).toString();
    } else {
        link = text;
    }

    // The page is shown before the link is checked, so a short or refused link still brings it up,
    // without a task.
    gotoDownloadView();
    if (m_download) {
        m_download->changeToDownloadingView();
    }
    if (link.size() < kMinLinkLength) {
        return;
    }
    const QString formatted = formatMutiURL(link);
    if (formatted.isNull()) {
        return;
    }
    if (isScheme) {
        QVariantMap params;
        // Presence decides, not content: an empty cookies field is passed on as an empty value.
        if (fields.contains(kCookies)) {
            params.insert(DrayfenConstants::kParamCookies, fields.value(kCookies));
        }
        if (fields.contains(kResolution)) {
            const QString resolution = fields.value(kResolution).toString();
            if (resolution == kAudioOnly) {
                params.insert(DrayfenConstants::kParamContents, DrayfenConstants::kContentAudio);
            } else {
                // "720p" gives 720, and a resolution that does not begin with a digit gives 0.
                params.insert(DrayfenConstants::kParamQuality, leadingInteger(resolution));
            }
        }
        logDownloadRequest(formatted, params);
        if (m_download) {
            m_download->addMediaDownloadTask(formatted, params);
        }
        // Scheme requests leave here, so they are neither held to the plain-link interval nor
        // counted in it.
        return;
    }
    const int64_t now = m_clock ? m_clock() : steadyMilliseconds();
    // A dropped link does not renew the time. The interval runs from the last accepted link, so a
    // steady stream still gets one through now and then.
    if (m_lastPlainLinkMs && now - *m_lastPlainLinkMs < kPlainLinkIntervalMs) {
        IM_Logger::share().logInfo("URL request dropped: a link came less than a second ago");
        return;
    }
    m_lastPlainLinkMs = now;
    logDownloadRequest(formatted, {});
    if (m_download) {
        m_download->addMediaDownloadTask(formatted, {});
    }
}

void MainWindowCtrl::downloadAll(const QString& playlist)
{
    gotoDownloadView();
    if (m_download) {
        m_download->changeToDownloadingView();
    }
    const QVariantMap playlistParams{{DrayfenConstants::kParamContents, DrayfenConstants::kContentPlaylist}};
    const qsizetype itemsAt = playlist.indexOf(kItemSeparator);
    // The fields before the first item separator describe the playlist, and each piece after it is
    // one entry.
    const QVariantMap head = parseURLToDictionary(itemsAt < 0 ? playlist : playlist.left(itemsAt));
    // The playlist page must be a web address like any single link.
    const QString page = formatMutiURL(head.value(kPageUrl).toString());
    if (page.isNull()) {
        IM_Logger::share().logError("playlist request dropped: its page is no web address");
        return;
    }
    // With no entry list the playlist page itself becomes the task. This differs from a list whose
    // entries were all refused, which is dropped below.
    if (itemsAt < 0) {
        logDownloadRequest(page, playlistParams);
        if (m_download) {
            m_download->addMediaDownloadTask(page, playlistParams);
        }
        return;
    }
    QList<QVariantMap> entries;
    const QStringList items = playlist.mid(itemsAt + kItemSeparator.size()).split(kItemSeparator);
    for (qsizetype i = 0; i < items.size(); ++i) {
        QVariantMap entry = parseURLToDictionary(items.at(i));
        const QString entryPage = formatMutiURL(entry.value(kPageUrl).toString());
        if (entryPage.isNull()) {
            IM_Logger::share().logError("playlist entry %lld skipped: its page is no web address", qlonglong(i));
            continue;
        }
        // Trimming comes before decoding, so blanks written as "%20" at the ends of a title
        // survive.
        entry.insert(DrayfenConstants::kEntryTitle, parseURL(entry.value(kTitle).toString().trimmed()));
        entry.insert(DrayfenConstants::kEntryDuration,
                     qlonglong(GolobFun::convertStringToTime(entry.value(kDuration).toString())));
        entry.insert(DrayfenConstants::kEntryPageUrl, entryPage);
        entries.append(entry);
    }
    if (entries.isEmpty()) {
        IM_Logger::share().logError("playlist request dropped: no entry has a web address");
        return;
    }
    logDownloadRequest(page, playlistParams, entries.size());
    if (m_download) {
        m_download->addMediaDownloadTasks(entries, page, playlistParams);
    }
}
