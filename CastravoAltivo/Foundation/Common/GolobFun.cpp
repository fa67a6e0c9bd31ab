/*
 * Formats speeds and durations, cleans file names and texts, parses colours, times and
 * resolutions, follows redirects, and keeps two small property-list stores. The custom settings
 * and the failed-download log each live in one lazily created object whose mutex must be held
 * before its fields are touched. A failed download goes through addDowbloadFailedLog to a
 * one-thread queue, where recordFailure builds a redacted entry, puts it into the list and
 * rewrites the file; getLastFailedURLS reads the same list. krnResponstString makes its blocking
 * requests on the global thread pool and answers from there.
 */
#include "Foundation/Common/GolobFun.h"

#include "Foundation/Common/CommonConstants.h"
#include "Foundation/Common/InfoPlist.h"
#include "Foundation/Common/SecretRedaction.h"
#include "Foundation/GlobalDefine/GlobalFunction.h"

#include "Platform/AppPaths.h"
#include "Platform/NamedSignal.h"
#include "Platform/PropertyList.h"
#include "Platform/UserDefaults.h"

#include "Basterra/IM_Logger.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <QVariantList>

#include <sys/times.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <exception>
#include <limits>
#include <memory>
#include <utility>

Q_LOGGING_CATEGORY(lcGolobFun, "castravo.golobfun")

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("GolobFun", text);
}

// The integer at the start of a text, as the platform's intValue reads it: leading blanks, an
// optional sign, digits; 0 when there are none; saturated at the 64-bit limits.
int64_t leadingInteger(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace()) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    int64_t value = 0;
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i) {
        const int digit = text.at(i).unicode() - '0';
        // Tested before multiplying, since signed overflow is undefined. The text
        // "-9223372036854775808" also ends here: its last digit does not fit as a positive number,
        // and the saturated result is exactly the lower limit.
        if (value > (std::numeric_limits<int64_t>::max() - digit) / 10) {
            return negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
        }
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

// total * 60 + part, saturated at the 64-bit limits.
int64_t sixtyTimesPlus(int64_t total, int64_t part)
{
    // The 128-bit intermediate holds any 64-bit total times 60 plus a part, so the range can be
    // checked after the arithmetic instead of before it.
    __extension__ using Wide = __int128;
    const Wide value = Wide(total) * 60 + part;
    if (value > Wide(std::numeric_limits<int64_t>::max())) {
        return std::numeric_limits<int64_t>::max();
    }
    if (value < Wide(std::numeric_limits<int64_t>::min())) {
        return std::numeric_limits<int64_t>::min();
    }
    return int64_t(value);
}

// x / 1000 + 0.5, truncated.
int64_t roundThousands(int64_t value)
{
    // Rounds halves up for the non-negative values that speed passes: 1499 gives 1 and 1500 gives
    // 2.
    return int64_t(double(value) / 1000.0 + 0.5);
}

// Puts the number where the printf-style placeholder stands in a translated text. A translation
// must keep the placeholder letter for letter, or the number does not appear.
QString fillNumber(QString format, const char* placeholder, const QString& number)
{
    return format.replace(QLatin1String(placeholder), number);
}

// The longest start of `text` of at most `maxUnits` UTF-16 units and `maxBytes` bytes of UTF-8
// that ends between two user-perceived characters (or, failing that, between code points).
QString cutBetweenCharacters(const QString& text, qsizetype maxUnits, qsizetype maxBytes)
{
    // Steps from boundary to boundary and returns the last one within both limits. Bytes are
    // summed per segment because the UTF-8 length differs from the UTF-16 length.
    auto cut = [&](QTextBoundaryFinder::BoundaryType type) {
        QTextBoundaryFinder finder(type, text);
        qsizetype keep = 0;
        qsizetype bytes = 0;
        qsizetype start = 0;
        for (qsizetype next = finder.toNextBoundary(); next != -1 && next <= text.size();
             next = finder.toNextBoundary()) {
            bytes += QStringView(text).mid(start, next - start).toUtf8().size();
            if (next > maxUnits || bytes > maxBytes) {
                break;
            }
            keep = next;
            start = next;
        }
        return keep;
    };
    qsizetype keep = cut(QTextBoundaryFinder::Grapheme);
    if (keep == 0 && !text.isEmpty()) {
        // One "character" longer than the limit (a long run of combining marks): code points.
        keep = 0;
        qsizetype bytes = 0;
        for (qsizetype i = 0; i < text.size();) {
            // A surrogate pair is taken as one step of two units, so the cut never leaves half of
            // it behind.
            const qsizetype width = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
            bytes += QStringView(text).mid(i, width).toUtf8().size();
            if (i + width > maxUnits || bytes > maxBytes) {
                break;
            }
            i += width;
            keep = i;
        }
    }
    return text.left(keep);
}

QImage resourceImage(const QString& name)
{
    const QString base = AppPaths::resourcesDir() + QLatin1Char('/') + name;
    // The first extension with an existing file decides. If that file cannot be read, the null
    // image is returned and later extensions are not tried.
    for (const char* extension : {".png", ".svg", ".tiff", ".tif", ".jpg"}) {
        const QString path = base + QLatin1String(extension);
        if (QFileInfo::exists(path)) {
            QImage image(path);
            if (image.isNull()) {
                qCWarning(lcGolobFun) << "cannot read the image" << path;
            }
            return image;
        }
    }
    qCWarning(lcGolobFun) << "no resource image" << name;
    return {};
}

// --- custom settings

struct CustomSettings {
    QMutex mutex;
    std::unique_ptr<UserDefaults> defaults;

    static QString path()
    {
        const QString folder = AppPaths::configDir();
        return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + kCustomPlistFileName;
    }
    // Called with the mutex held; null when there is no configuration folder.
    UserDefaults* open()
    {
        if (!defaults) {
            const QString file = path();
            // Nothing is remembered when there is no folder, so the next call tries again.
            if (file.isEmpty()) {
                return nullptr;
            }
            defaults = std::make_unique<UserDefaults>(file);
        }
        return defaults.get();
    }
};

CustomSettings& customSettings()
{
    static CustomSettings settings;
    return settings;
}

// --- failed-download log

struct FailedLog {
    QMutex mutex;
    bool loaded = false;
    // False when the file exists but is not an array: the log then stays empty and the file is
    // never overwritten in this run.
    bool usable = true;
    // Oldest entry first; recordFailure appends at the end and trims from the front.
    QVariantList entries;

    // Called with the mutex held.
    void load()
    {
        if (loaded) {
            return;
        }
        // Set before reading, so the file is looked at once per run, even when it is missing or
        // unusable. From then on the list in memory is what gets written back.
        loaded = true;
        const QString path = GolobFun::downloadFailedLogPath();
        if (!QFileInfo::exists(path)) {
            return;
        }
        const QVariant stored = PropertyList::readFile(path);
        if (stored.typeId() == QMetaType::QVariantList || stored.typeId() == QMetaType::QStringList) {
            entries = stored.toList();
        } else {
            usable = false;
            IM_Logger::share().logError("addDowbloadFailedLog %s is not a list; it is left as it is",
                                        qUtf8Printable(path));
        }
    }
};

FailedLog& failedLog()
{
    static FailedLog log;
    return log;
}

// One worker, so updates are written in the order they were queued.
QThreadPool& failedLogQueue()
{
    static QThreadPool pool;
    // The initialiser of a local static runs exactly once, even with several threads arriving, so
    // the limit is in place before a caller gets the pool.
    static const bool serial = [] {
        pool.setMaxThreadCount(1);
        return true;
    }();
    Q_UNUSED(serial)
    return pool;
}

void recordFailure(const QString& logFileId, const QString& url)
{
    // Runs on the queue's worker. A standard exception is logged here rather than leaving the
    // pool's thread, where nothing would catch it and the process would end.
    try {
        // Read and redact the engine's log before taking the lock: the log can be large, and the
        // main thread's report text waits on the same lock.
        const std::optional<QVariantMap> entry = GolobFun::createDowbloadFailedInfo(logFileId, url);
        if (!entry) {
            return;
        }
        FailedLog& log = failedLog();
        QMutexLocker lock(&log.mutex);
        log.load();
        if (!log.usable) {
            return;
        }
        const QString link = entry->value(kDownloadFailedLogURLKey).toString();
        for (qsizetype i = 0; i < log.entries.size(); ++i) {
            // An earlier failure of the same link is dropped, so the new one moves to the end.
            // Both sides are redacted texts, so addresses that differ only in redacted parts count
            // as one. Entries without a link are never merged.
            if (log.entries.at(i).toMap().value(kDownloadFailedLogURLKey).toString() == link && !link.isEmpty()) {
                log.entries.removeAt(i);
                break;
            }
        }
        // A loop rather than a single removal, because a list loaded from disk may exceed the
        // capacity by more than one. One place is freed for the append below.
        while (log.entries.size() >= kDownloadFailedLogCapacity) {
            log.entries.removeFirst();
        }
        log.entries.append(*entry);
        if (!PropertyList::writeFile(GolobFun::downloadFailedLogPath(), log.entries)) {
            qCWarning(lcGolobFun) << "cannot write" << GolobFun::downloadFailedLogPath();
        }
    } catch (const std::exception& error) {
        IM_Logger::share().logInfo("addDowbloadFailedLog %s", error.what());
    }
}

} // namespace

// Blocks the calling thread until the request ends or timeoutMs has passed, running a local event
// loop meanwhile. The network manager is created here, in the thread that uses it, so pool threads
// can call this.
GolobFun::FinalUrlAnswer GolobFun::requestFinalUrl(const QUrl& url, int timeoutMs)
{
    // Declared before the reply so that it is destroyed after it. The manager is the reply's
    // parent and would otherwise delete an object the unique_ptr still owns.
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    // Redirects are followed, but not from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(timeoutMs);
    const std::unique_ptr<QNetworkReply> reply(manager.get(request));
    bool timedOut = false;
    // A reply that is already finished would not signal again, and the loop would run until the
    // deadline.
    if (!reply->isFinished()) {
        QEventLoop loop;
        NamedSignal::connect(reply.get(), "finished()", &loop, [&loop] { loop.quit(); });
        // The transfer time-out counts only silence; a server that trickles a byte now and then
        // never trips it. The whole request ends at the deadline.
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, [&loop, &timedOut, &reply] {
            // Set before abort, which itself makes the reply emit finished. The check after the
            // loop can then tell a deadline from a normal end and discard whatever part had
            // arrived.
            timedOut = true;
            reply->abort();
            loop.quit();
        });
        deadline.start(timeoutMs);
        loop.exec();
    }
    FinalUrlAnswer answer;
    if (timedOut) {
        qCWarning(lcGolobFun) << "no whole answer within" << timeoutMs << "ms from" << url.host();
        return answer;
    }
    // Stays 0 when no HTTP response came, because the attribute is then missing.
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.finalUrl = reply->url().toString(QUrl::FullyEncoded);
    answer.connectionRefused = reply->error() == QNetworkReply::ConnectionRefusedError;
    // Takes at most kFinalUrlBodyLimit bytes, so the body may be only the start of what the server
    // sent.
    answer.body = reply->read(kFinalUrlBodyLimit);
    return answer;
}

bool GolobFun::isSecureOrLoopback(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) {
        return true;
    }
    const QString host = url.host().toLower();
    return scheme == QLatin1String("http") &&
           (host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") || host == QLatin1String("::1"));
}

// Moves to a larger unit only from 2 upwards: 1,400,000 gives 1400 kilo and 1 mega, so "1400
// KB/S". Each unit is rounded from the already rounded smaller one: 1,499,500 becomes 1500, then
// 2, and shows as "2 MB/S". Negative speeds count as 0.
QString GolobFun::speed(int64_t bytesPerSecond)
{
    const int64_t bytes = bytesPerSecond < 0 ? 0 : bytesPerSecond;
    const int64_t kilo = roundThousands(bytes);
    const int64_t mega = roundThousands(kilo);
    const int64_t giga = roundThousands(mega);
    if (giga < 2) {
        const bool inKilo = mega < 2;
        return QStringLiteral("%1 %2/S").arg(inKilo ? kilo : mega).arg(tr(inKilo ? "KB" : "MB"));
    }
    return QStringLiteral("%1 %2/S").arg(giga).arg(tr("GB"));
}

// Uses the largest unit that is reached, with one decimal for hours and minutes. Untranslated,
// 5400 gives "1.5 hours" and 90 gives "1.5 minutes". The unit is chosen before rounding, so 3599
// gives "60.0 minutes". Zero and negative values read as "1 second".
QString GolobFun::ConvertTimeToString(int64_t seconds)
{
    if (seconds < 1) {
        return tr("1 second");
    }
    if (seconds / 3600 >= 1) {
        return fillNumber(tr("%.1f hours"), "%.1f", QString::number(double(seconds) / 3600.0, 'f', 1));
    }
    if (seconds / 60 >= 1) {
        return fillNumber(tr("%.1f minutes"), "%.1f", QString::number(double(seconds) / 60.0, 'f', 1));
    }
    if (seconds >= 2) {
        return fillNumber(tr("%lld seconds"), "%lld", QString::number(seconds));
    }
    return tr("1 second");
}

// Milliseconds from a starting point that times() leaves unspecified, so only the difference of
// two calls has a meaning. The resolution is one clock tick: at 100 ticks per second the result
// moves in steps of 10.
uint64_t GolobFun::timeGetTime()
{
    struct tms unused {};
    const clock_t ticks = ::times(&unused);
    static const long perSecond = [] {
        const long value = ::sysconf(_SC_CLK_TCK);
        return value > 0 ? value : 100;
    }();
    return uint64_t(ticks) * 1000u / uint64_t(perSecond);
}

// Decodes a fixed set of upper-case escapes; others, such as "%3a", stay as they are. Order
// matters: the two passes for "%25" come first, so nested escapes are undone as well. "%25253A"
// becomes "%253A", then "%3A", and the later entry makes it ":".
QString GolobFun::replacePercentString(const QString& text)
{
    static const std::pair<const char*, const char*> kEscapes[] = {
        {"%25", "%"},  {"%25", "%"}, {"%3A", ":"}, {"%3B", ";"}, {"%2C", ","},  {"%27", "'"}, {"%28", "("},
        {"%29", ")"},  {"%2A", "*"}, {"%21", "!"}, {"%7E", "~"}, {"%2B", "+"},  {"%2F", "/"}, {"%20", " "},
        {"%09", "\t"}, {"%3D", "="}, {"%3F", "?"}, {"%26", "&"}, {"%22", "\""},
    };
    QString out = text;
    for (const auto& [escape, character] : kEscapes) {
        out.replace(QLatin1String(escape), QLatin1String(character), Qt::CaseSensitive);
    }
    return out;
}

// Folds the parts from left to right, each step multiplying by 60: "1:02:03" goes 1, 62, 3723. A
// part without leading digits counts as 0, and parts above 59 are accepted, so "1:90" gives 150.
int64_t GolobFun::convertStringToTime(const QString& text)
{
    if (text.isEmpty()) {
        return 0;
    }
    int64_t total = 0;
    for (const QString& part : text.split(QLatin1Char(':'))) {
        total = sixtyTimesPlus(total, leadingInteger(part));
    }
    return total;
}

// Snaps the number after the first "*" to the nearest listed height: "1920*1080" gives 1080. The
// search starts from 0, which is also the result without a "*". Only a strictly smaller distance
// wins, so ties take the lower height: 300 gives 240, and 120 gives 0.
int GolobFun::covertStringToResolution(const QString& text)
{
    static constexpr int kHeights[] = {0, 240, 360, 480, 720, 1080, 1440, 2160};
    const QStringList parts = text.split(QLatin1Char('*'));
    const int64_t value = parts.size() < 2 ? 0 : leadingInteger(parts.at(1));
    // |INT64_MIN| does not fit; it is as far from every height as the largest value.
    const int64_t height =
        value == std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::max() : std::llabs(value);
    size_t best = 0;
    int64_t bestDistance = height;
    for (size_t i = 1; i < std::size(kHeights); ++i) {
        const int64_t distance = std::llabs(height - kHeights[i]);
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return kHeights[best];
}

// Reads six hex digits with an optional "0x" or "#" in front: "#FF8000" gives 255, 128, 0. Any
// other length, including the short form "#FFF", gives white, while a pair that is not hexadecimal
// counts as 0 for its component alone.
QColor GolobFun::colorWithHexString(const QString& text)
{
    QString hex = text.trimmed().toUpper();
    if (hex.size() <= 5) {
        return QColor(Qt::white);
    }
    if (hex.startsWith(QLatin1String("0X"))) {
        hex.remove(0, 2);
    } else if (hex.startsWith(QLatin1Char('#'))) {
        hex.remove(0, 1);
    }
    if (hex.size() != 6) {
        return QColor(Qt::white);
    }
    auto component = [&hex](int index) {
        bool ok = false;
        const int value = hex.mid(index, 2).toInt(&ok, 16);
        return ok ? value : 0;
    };
    return QColor::fromRgb(component(0), component(2), component(4));
}

// Replaces each forbidden character by "_" and then shortens the name. A name of 255 or more
// UTF-16 units is cut to at most 249; a shorter one can still be cut by the byte limit: 100
// characters of three bytes each are reduced to 85, which is 255 bytes.
QString GolobFun::validFileName(const QString& name)
{
    static const QString kForbidden = QStringLiteral("*|:\"<>?\\/");
    QString out = name;
    for (QChar& character : out) {
        if (kForbidden.contains(character) || character.isNull()) {
            character = QLatin1Char('_');
        }
    }
    // Linux limits a name to 255 bytes; the character rule keeps room for a short suffix.
    out = cutBetweenCharacters(out, out.size() >= 255 ? 249 : out.size(), 255);
    if (out.isEmpty()) {
        return QStringLiteral("_");
    }
    // These two names mean the folder itself and its parent, so they become "_" and "__".
    if (out == QLatin1String(".") || out == QLatin1String("..")) {
        out.fill(QLatin1Char('_'));
    }
    return out;
}

QString GolobFun::convertHtml(const QString& text)
{
    // Loaded on the first call and kept for the run. If the file is missing or is no dictionary,
    // the empty table is kept as well and every later text comes back unchanged.
    static const QVariantMap table = [] {
        const QString path = AppPaths::resourcesDir() + QStringLiteral("/htmltrans.plist");
        const QVariant root = QFileInfo::exists(path) ? PropertyList::readFile(path) : QVariant();
        if (root.typeId() != QMetaType::QVariantMap) {
            qCWarning(lcGolobFun) << "no HTML entity table at" << path;
            return QVariantMap();
        }
        return root.toMap();
    }();
    if (text.isEmpty() || (!text.contains(QLatin1Char('&')) && !text.contains(QLatin1Char(';'))) || table.isEmpty()) {
        return text;
    }
    static const QString kAmpersand = QStringLiteral("&amp;");
    QString out = text;
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        // An empty key would match at every position of the text, so it is skipped.
        if (it.key() != kAmpersand && !it.key().isEmpty()) {
            out.replace(it.key(), it.value().toString());
        }
    }
    // Last, so an escaped entity stays an entity instead of being decoded twice.
    if (table.contains(kAmpersand)) {
        out.replace(kAmpersand, table.value(kAmpersand).toString());
    }
    return out;
}

// The image is read once and then shared by all calls. A failed load is kept too, so the result
// may be null for the whole run.
QImage GolobFun::defaultThumbnail()
{
    static const QImage image = resourceImage(QStringLiteral("defaultThumbnail"));
    return image;
}

QImage GolobFun::defaultWebIcon()
{
    static const QImage image = resourceImage(QStringLiteral("defaultWebIcon"));
    return image;
}

// This and the four checks after it answer true without asking the system, so code that depends on
// them takes the same branch on every machine.
bool GolobFun::isOSOfSnowLeopard()
{
    return true;
}

bool GolobFun::isOSOfLion()
{
    return true;
}

bool GolobFun::isOSOfMountainLion()
{
    return true;
}

bool GolobFun::isMavericksOS()
{
    return true;
}

bool GolobFun::isHighSierraOS()
{
    return true;
}

// Looks for the configured host names anywhere in the lower-cased text, so the text needs no
// scheme and need not parse as a URL. A missing Info.plist value is skipped because every text
// contains the empty one.
bool GolobFun::isYouTubeURL(const QString& text)
{
    const QString lower = text.toLower();
    for (const QString& key : {kInfoPlistYouTubeHostName, kInfoPlistYouTubeShortHostName}) {
        const QString host = InfoPlist::valueForKey(key).toString().toLower();
        if (!host.isEmpty() && lower.contains(host)) {
            return true;
        }
    }
    return false;
}

// The block runs on a pool thread, so a caller that touches widgets must switch threads itself. It
// is not called at all when the address is empty or invalid; any other scheme than http or https
// answers with kResponseErrorText.
void GolobFun::krnResponstString(const QString& url, std::function<void(const QString&)> block)
{
    const QUrl target(url, QUrl::StrictMode);
    if (url.isEmpty() || !target.isValid() || !block) {
        return;
    }
    QThreadPool::globalInstance()->start([target, block = std::move(block)] {
        const QString scheme = target.scheme().toLower();
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
            qCInfo(lcGolobFun, "%d  %s", 0,
                   qUtf8Printable(SecretRedaction::forLog(target.toString(QUrl::FullyEncoded))));
            block(GolobFun::kResponseErrorText);
            return;
        }
        const FinalUrlAnswer first = requestFinalUrl(target, 30000);
        QString result;
        if (first.status == 200) {
            result = first.finalUrl;
        } else {
            // One more attempt after any status but 200. With both time limits used up, the pool
            // thread is occupied for about 60 seconds. The log line below reports the first
            // attempt even when the second supplied the result.
            const FinalUrlAnswer second = requestFinalUrl(target, 30000);
            result = second.status == 200 ? second.finalUrl : GolobFun::kResponseErrorText;
        }
        qCInfo(lcGolobFun, "%d  %s", first.status, qUtf8Printable(SecretRedaction::forLog(first.finalUrl)));
        block(result);
    });
}

// Gives an invalid QVariant when there is no configuration folder.
QVariant GolobFun::infoValueForKey(const QString& key)
{
    CustomSettings& settings = customSettings();
    QMutexLocker lock(&settings.mutex);
    UserDefaults* defaults = settings.open();
    return defaults ? defaults->objectForKey(key) : QVariant();
}

// Synchronizes after each change, with the mutex held. Callers learn of no failure: a failed write
// is only logged, and without a configuration folder the value is dropped.
void GolobFun::setInfoValue(const QVariant& value, const QString& key)
{
    CustomSettings& settings = customSettings();
    QMutexLocker lock(&settings.mutex);
    if (UserDefaults* defaults = settings.open()) {
        defaults->setObject(value, key);
        if (!defaults->synchronize()) {
            qCWarning(lcGolobFun) << "cannot write the custom settings" << defaults->filePath();
        }
    }
}

// Empties the settings through the open object first, then drops the object, then deletes the
// file. A synchronize after the deletion could create the file again. With the object gone, the
// next access builds a new one.
void GolobFun::removeCustomPlist()
{
    CustomSettings& settings = customSettings();
    QMutexLocker lock(&settings.mutex);
    const QString path = CustomSettings::path();
    if (path.isEmpty()) {
        return;
    }
    if (UserDefaults* defaults = settings.open()) {
        const QVariantMap stored = PropertyList::readFile(path).toMap();
        for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
            defaults->removeObject(it.key());
        }
        defaults->synchronize();
    }
    settings.defaults.reset();
    QFile file(path);
    if (file.exists() && !file.remove()) {
        qCWarning(lcGolobFun, "==>>removeCustomPlist Failed:%s!!!", qUtf8Printable(file.errorString()));
    }
}

QString GolobFun::downloadFailedLogPath()
{
    return AppPaths::dataHome() + QLatin1Char('/') + kBrandName + QLatin1Char('/') + kProductFamilyName +
           QLatin1Char('/') + kDownloadFailedLogFileName;
}

QString GolobFun::downloadEngineCoreLogPath(const QString& logFileId)
{
    // Both values go into one arg call, so a "%2" inside the identifier is not taken for a
    // placeholder. The identifier "abc" gives "abc-core.log".
    return AppPaths::dataHome() + QStringLiteral("/Drayfen/aLogs/") +
           QStringLiteral("%1-%2.log").arg(logFileId, QStringLiteral("core"));
}

std::optional<QVariantMap> GolobFun::createDowbloadFailedInfo(const QString& logFileId, const QString& url)
{
    // The identifier comes from the engine; it must not lead the read out of the log folder.
    if (logFileId.isEmpty() || logFileId.contains(QLatin1Char('/')) || logFileId == QLatin1String(".") ||
        logFileId == QLatin1String("..") || logFileId.contains(QChar(0))) {
        return std::nullopt;
    }
    QFile file(downloadEngineCoreLogPath(logFileId));
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QString core = QString::fromUtf8(file.readAll());
    // A log of fewer than 11 UTF-16 units is treated like a missing one, and no entry is made.
    if (core.size() < 11) {
        return std::nullopt;
    }
    // Redaction happens here, before the entry reaches the list, so the file and the report text
    // hold only redacted forms. The URL key is left out for an empty address.
    QVariantMap entry{{kDownloadFailedLogCoreKey, SecretRedaction::redact(core)}};
    if (!url.isEmpty()) {
        entry.insert(kDownloadFailedLogURLKey, SecretRedaction::redact(url));
    }
    return entry;
}

// Returns at once; reading the engine's log and writing the list happen on the worker, which owns
// copies of both texts.
void GolobFun::addDowbloadFailedLog(const QString& logFileId, const QString& url)
{
    // The log before the queue: the queue is torn down first at exit and finishes its work.
    failedLog();
    failedLogQueue().start([logFileId, url] { recordFailure(logFileId, url); });
}

// Blocks until every queued update has run; a following getLastFailedURLS then includes them. The
// worker needs the log's mutex, so waiting while holding it would deadlock.
void GolobFun::waitForDowbloadFailedLog()
{
    failedLogQueue().waitForDone();
}

// One link per line under a heading, oldest first. Entries without a link are passed over, so a
// log holding only such entries gives the heading alone. The first call may read the file.
QString GolobFun::getLastFailedURLS()
{
    FailedLog& log = failedLog();
    QMutexLocker lock(&log.mutex);
    log.load();
    if (log.entries.isEmpty()) {
        return {};
    }
    QString out = QStringLiteral("Failed URL:");
    for (const QVariant& entry : std::as_const(log.entries)) {
        const QString link = entry.toMap().value(kDownloadFailedLogURLKey).toString();
        if (!link.isEmpty()) {
            out += QLatin1Char('\n') + link;
        }
    }
    return out;
}

bool GolobFun::isInstallVLC()
{
    // A found program comes back as an absolute path such as "/usr/bin/vlc", and a missing one as
    // an empty text, which leads on to the lookup by application identifier.
    if (QStandardPaths::findExecutable(QStringLiteral("vlc")).size() > 2) {
        return true;
    }
    return hasInstalledAppWithBundleID(QStringLiteral("org.videolan.vlc"));
}
