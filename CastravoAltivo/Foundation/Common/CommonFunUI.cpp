/*
 * Gathers the application's shared helpers for links, attributed texts, files and folders, JSON
 * and small formatting jobs. Links given as text or as an Info.plist key end in one openURL that
 * checks the kind of address before the desktop gets it. File searches share one recursive walk,
 * and the folder settings are written and read in a form that depends on whether the application
 * runs sandboxed. Failures are reported through return values, such as false, an empty text or an
 * invalid QVariant, and in several places logged too.
 */
#include "Foundation/Common/CommonFunUI.h"

#include "Foundation/CocoaAdditions/StringURL.h"
#include "Foundation/GlobalDefine/UsefulFunction.h"

#include "Foundation/Common/CommonConstants.h"
#include "Foundation/Common/FileManagerReveal.h"
#include "Foundation/Common/FolderBookmark.h"
#include "Foundation/Common/InfoPlist.h"
#include "Foundation/Common/SecretRedaction.h"

#include "Platform/AppPaths.h"
#include "Platform/UserDefaults.h"

#include "Basterra/IM_Logger.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMenu>
#include <QRandomGenerator>
#include <QSet>
#include <QStandardPaths>
#include <QUrlQuery>
#include <QUuid>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A name is taken by anything there, a link whose target is missing included: a write to it
// would follow the link.
bool isTaken(const QString& path)
{
    const QFileInfo info(path);
    // exists() follows links and is false for a link without a target, so the link itself is
    // tested as well.
    return info.exists() || info.isSymLink();
}

// A mail link with only the message fields in its query. Mail programs honour more fields than
// these, some of them attaching a named file ("attach=~/.ssh/id_rsa") to the new message.
QUrl withMessageFieldsOnly(const QUrl& url)
{
    if (!url.hasQuery()) {
        return url;
    }
    static const QSet<QString> kMessageFields{QStringLiteral("to"), QStringLiteral("cc"), QStringLiteral("bcc"),
                                              QStringLiteral("subject"), QStringLiteral("body")};
    QStringList kept;
    // Names and values stay encoded, so an escaped "&" inside a subject does not split it into two
    // fields when the query is put together again.
    for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyEncoded)) {
        // The name is decoded and lower-cased for the comparison only, so "Subject" and an escaped
        // spelling of it both match. "subject=Hi&attach=x" becomes "subject=Hi".
        if (kMessageFields.contains(QUrl::fromPercentEncoding(key.toUtf8()).toLower())) {
            kept << key + QLatin1Char('=') + value;
        }
    }
    QUrl out = url;
    // A null query removes the "?" too, where an empty one would leave it.
    out.setQuery(kept.isEmpty() ? QString() : kept.join(QLatin1Char('&')), QUrl::StrictMode);
    return out;
}

// The languages the application is translated into: English, in which it is written, and one
// "translations/CastravoAltivo_<language>.qm" file per other language.
QSet<QString> availableLanguages()
{
    QSet<QString> languages{QStringLiteral("en")};
    const QDir folder(AppPaths::resourcesDir() + QStringLiteral("/translations"));
    const QString prefix = QStringLiteral("CastravoAltivo_");
    for (const QString& file : folder.entryList({prefix + QStringLiteral("*.qm")}, QDir::Files)) {
        QString language = file.mid(prefix.size());
        // Cuts off ".qm": "CastravoAltivo_zh_CN.qm" gives "zh_CN", stored as "zh-cn", the spelling
        // localLanguage compares with.
        language.chop(3);
        languages.insert(language.toLower().replace(QLatin1Char('_'), QLatin1Char('-')));
    }
    return languages;
}

// Walks a folder depth first and appends the files whose suffix is in `types`, which must be in
// lower case. Hidden files are included.
void listFiles(const QString& folder, const QSet<QString>& types, QStringList& out, QSet<QString>& visited)
{
    // The canonical path has its links resolved, so a link back to a parent folder ends the
    // recursion instead of looping. It is empty for a folder that does not exist.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || visited.contains(canonical)) {
        return;
    }
    visited.insert(canonical);
    const QDir dir(folder);
    const QStringList names =
        dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (auto it = names.crbegin(); it != names.crend(); ++it) {
        const QString path = dir.filePath(*it);
        const QFileInfo info(path);
        if (info.isDir()) {
            listFiles(path, types, out, visited);
        } else if (info.exists() && types.contains(info.suffix().toLower())) {
            out.append(path);
        }
    }
}

// Prepares a type list for comparison with a lower-cased file suffix, so "MP4" matches "film.mp4".
// Types carry no dot, as QFileInfo::suffix() returns none.
QSet<QString> lowerCaseSet(const QStringList& types)
{
    QSet<QString> out;
    for (const QString& type : types) {
        out.insert(type.toLower());
    }
    return out;
}

// A value of the JSON data model: maps, lists, texts, finite numbers, booleans and null.
bool isJsonValue(const QVariant& value, QString* problem)
{
    // Checks the value and, for lists and maps, their contents recursively, stopping at the first
    // bad one. `problem` is written only when the result is false.
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::QString:
        return true;
    case QMetaType::Double:
    case QMetaType::Float:
        // JSON has no notation for NaN or infinity.
        if (!std::isfinite(value.toDouble())) {
            *problem = QStringLiteral("Invalid number value (NaN or infinity) in JSON write");
            return false;
        }
        return true;
    case QMetaType::QStringList:
        return true;
    case QMetaType::QVariantList: {
        for (const QVariant& item : value.toList()) {
            if (!isJsonValue(item, problem)) {
                return false;
            }
        }
        return true;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (!isJsonValue(it.value(), problem)) {
                return false;
            }
        }
        return true;
    }
    // Types such as QByteArray or QDateTime end here; the caller has to turn them into text or
    // numbers first.
    default:
        *problem = QStringLiteral("Invalid type in JSON write (%1)").arg(QString::fromLatin1(value.typeName()));
        return false;
    }
}

// Maps a device's model identifier to a readable name. The table is built on the first call and
// shared by later ones.
const QHash<QString, QString>& deviceNames()
{
    static const QHash<QString, QString> names{
        {QStringLiteral("iPhone1,1"), QStringLiteral("iPhone 1G")},
        {QStringLiteral("iPhone1,2"), QStringLiteral("iPhone 3G")},
        {QStringLiteral("iPhone2,1"), QStringLiteral("iPhone 3GS")},
        {QStringLiteral("iPhone3,1"), QStringLiteral("iPhone 4")},
        {QStringLiteral("iPhone3,2"), QStringLiteral("iPhone 4 Verizon")},
        {QStringLiteral("iPhone3,3"), QStringLiteral("iPhone 4 CDMA")},
        {QStringLiteral("iPhone4,1"), QStringLiteral("iPhone 4S")},
        {QStringLiteral("iPhone5,1"), QStringLiteral("iPhone 5")},
        {QStringLiteral("iPhone5,2"), QStringLiteral("iPhone 5")},
        {QStringLiteral("iPhone5,3"), QStringLiteral("iPhone 5C (GSM)")},
        {QStringLiteral("iPhone5,4"), QStringLiteral("iPhone 5C")},
        {QStringLiteral("iPhone6,1"), QStringLiteral("iPhone 5S (GSM)")},
        {QStringLiteral("iPhone6,2"), QStringLiteral("iPhone 5S")},
        {QStringLiteral("iPhone7,1"), QStringLiteral("iPhone 6 Plus")},
        {QStringLiteral("iPhone7,2"), QStringLiteral("iPhone 6")},
        {QStringLiteral("iPhone8,1"), QStringLiteral("iPhone 6S")},
        {QStringLiteral("iPhone8,2"), QStringLiteral("iPhone 6S Plus")},
        {QStringLiteral("iPhone8,4"), QStringLiteral("iPhone SE")},
        {QStringLiteral("iPhone9,1"), QStringLiteral("iPhone 7")},
        {QStringLiteral("iPhone9,2"), QStringLiteral("iPhone 7 Plus")},
        {QStringLiteral("iPod1,1"), QStringLiteral("iPod Touch 1G")},
        {QStringLiteral("iPod2,1"), QStringLiteral("iPod Touch 2G")},
        {QStringLiteral("iPod3,1"), QStringLiteral("iPod Touch 3G")},
        {QStringLiteral("iPod4,1"), QStringLiteral("iPod Touch 4G")},
        {QStringLiteral("iPod5,1"), QStringLiteral("iPod Touch 5G")},
        {QStringLiteral("iPad1,1"), QStringLiteral("iPad")},
        {QStringLiteral("iPad2,1"), QStringLiteral("iPad 2 (WiFi)")},
        {QStringLiteral("iPad2,2"), QStringLiteral("iPad 2 (GSM)")},
        {QStringLiteral("iPad2,3"), QStringLiteral("iPad 2 (CDMA)")},
        {QStringLiteral("iPad2,5"), QStringLiteral("iPad mini (WiFi)")},
        {QStringLiteral("iPad2,6"), QStringLiteral("iPad mini (GSM)")},
        {QStringLiteral("iPad2,7"), QStringLiteral("iPad mini")},
        {QStringLiteral("iPad3,1"), QStringLiteral("iPad 3 (WiFi)")},
        {QStringLiteral("iPad3,2"), QStringLiteral("iPad 3 (CDMA)")},
        {QStringLiteral("iPad3,3"), QStringLiteral("iPad 3")},
        {QStringLiteral("iPad3,4"), QStringLiteral("iPad 4 (WiFi)")},
        {QStringLiteral("iPad3,5"), QStringLiteral("iPad 4 (GSM)")},
        {QStringLiteral("iPad3,6"), QStringLiteral("iPad 4")},
        {QStringLiteral("iPad4,1"), QStringLiteral("iPad Air (WiFi)")},
        {QStringLiteral("iPad4,2"), QStringLiteral("iPad Air (Celluar)")},
        {QStringLiteral("iPad4,4"), QStringLiteral("iPad mini 2 (WiFi)")},
        {QStringLiteral("iPad4,5"), QStringLiteral("iPad mini 2 (Cellular)")},
        {QStringLiteral("iPad4,8"), QStringLiteral("iPad mini 3 (Cellular)")},
        {QStringLiteral("iPad5,3"), QStringLiteral("iPad Air 2 (WiFi)")},
    };
    return names;
}

} // namespace

QVariant CommonFunUI::mainBundleInfoForKey(const QString& key)
{
    const QVariant localized = InfoPlist::localizedValueForKey(key);
    // A localized value wins as soon as it is present, even when it is an empty text.
    return localized.isValid() ? localized : InfoPlist::valueForKey(key);
}

QVariant CommonFunUI::bundleForKey(const QString& key)
{
    return mainBundleInfoForKey(key);
}

QString CommonFunUI::bundleDisplayName()
{
    return bundleForKey(kInfoPlistBundleDisplayName).toString();
}

bool CommonFunUI::openURL(const QString& urlStr)
{
    if (urlStr.isEmpty()) {
        IM_Logger::share().logDebug("openURL urlStr is nil.");
        return false;
    }
    const QUrl url(StringURL::UTF8URL(urlStr), QUrl::StrictMode);
    // An address without a scheme is turned away here; which schemes may be opened is decided by
    // the overload called below.
    if (!url.isValid() || url.scheme().isEmpty()) {
        IM_Logger::share().logDebug("openURL create URL %s failed.", qUtf8Printable(SecretRedaction::forLog(urlStr)));
        return false;
    }
    return openURL(url);
}

bool CommonFunUI::isOpenableURL(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid()) {
        return false;
    }
    // A web link needs a host to go to; a mail link needs an address.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        return !url.host().isEmpty();
    }
    return scheme == QLatin1String("mailto") && !url.path().isEmpty();
}

// The text overload and the Info.plist keys pass through here, so a new way to open links should
// call this instead of QDesktopServices. True means that the desktop took the link, not that a
// page was shown.
bool CommonFunUI::openURL(const QUrl& url)
{
    if (!isOpenableURL(url)) {
        IM_Logger::share().logError("A link that is not an http, https or mailto address was not opened: %s",
                                    qUtf8Printable(SecretRedaction::forLog(url.toString())));
        return false;
    }
    // Mail links lose the query fields outside the message set; web links pass unchanged.
    const QUrl target =
        url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0 ? withMessageFieldsOnly(url) : url;
    if (!QDesktopServices::openUrl(target)) {
        IM_Logger::share().logError("The desktop could not open %s",
                                    qUtf8Printable(SecretRedaction::forLog(url.toString())));
        return false;
    }
    return true;
}

// A missing key and an empty setting are treated alike: nothing is opened and the result is false.
bool CommonFunUI::openMainBundleURLForKey(const QString& key)
{
    const QString link = mainBundleInfoForKey(key).toString();
    if (link.isEmpty()) {
        IM_Logger::share().logDebug("openMainBundleURLForKey %s falied.", qUtf8Printable(key));
        return false;
    }
    return openURL(link);
}

// Returns the first of the user's languages that has a translation, in lower case with dashes, or
// "en" when none fits.
QString CommonFunUI::localLanguage()
{
    const QSet<QString> available = availableLanguages();
    for (const QString& language : QLocale::system().uiLanguages()) {
        QString candidate = language.toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
        // Shortens the language from the right until it fits: "zh-Hans-CN" is tried as
        // "zh-hans-cn", "zh-hans" and "zh". The general form of a preferred language thus comes
        // before the exact form of the next one.
        while (!candidate.isEmpty()) {
            if (available.contains(candidate)) {
                return candidate;
            }
            const qsizetype dash = candidate.lastIndexOf(QLatin1Char('-'));
            candidate = dash > 0 ? candidate.left(dash) : QString();
        }
    }
    return QStringLiteral("en");
}

namespace {

// Picks the first matching horizontal flag in the order right, centre, justified. Left, no flag at
// all, or vertical flags alone give left.
TextAlignment textAlignment(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignRight) {
        return TextAlignmentRight;
    }
    if (alignment & Qt::AlignHCenter) {
        return TextAlignmentCenter;
    }
    if (alignment & Qt::AlignJustify) {
        return TextAlignmentJustified;
    }
    return TextAlignmentLeft;
}

} // namespace

// Builds an attributed text from a map keyed by the attribute names. An empty text gives no value,
// and a font or colour entry that cannot be converted is ignored.
std::optional<AttributedString> CommonFunUI::makeupString(const QString& text, const QVariantMap& attributes)
{
    if (text.isEmpty()) {
        return std::nullopt;
    }
    const QVariant font = attributes.value(kFontAttributeName);
    const QVariant color = attributes.value(kForegroundColorAttributeName);
    // Whether this entry exists is passed on as the last argument, so that a map without an
    // alignment yields a text without a paragraph style.
    const QVariant alignment = attributes.value(kParagraphStyleAttributeName);
    return attributedString(
        text, font.canConvert<QFont>() && font.isValid() ? std::optional<QFont>(font.value<QFont>()) : std::nullopt,
        color.canConvert<QColor>() && color.isValid() ? std::optional<QColor>(color.value<QColor>()) : std::nullopt,
        alignment.isValid() ? Qt::Alignment(alignment.toInt()) : Qt::Alignment(Qt::AlignLeft),
        attributes.value(kUnderlineStyleAttributeName).toInt() != 0, alignment.isValid());
}

AttributedString CommonFunUI::attributedString(const QString& text, const std::optional<QFont>& font,
                                               const std::optional<QColor>& color, Qt::Alignment alignment,
                                               bool underline)
{
    // Here the alignment is always written as a paragraph style, left included.
    return attributedString(text, font, color, alignment, underline, true);
}

AttributedString CommonFunUI::attributedString(const QString& text, const std::optional<QFont>& font,
                                               const std::optional<QColor>& color, Qt::Alignment alignment,
                                               bool underline, bool withParagraphStyle)
{
    if (text.isEmpty()) {
        return AttributedString();
    }
    QTextCharFormat attributes;
    if (font) {
        // Copies only the properties that were set on the font, so the others stay open instead of
        // being fixed to the font's defaults.
        attributes.setFont(*font, QTextCharFormat::FontPropertiesSpecifiedOnly);
    }
    if (color) {
        attributes.setForeground(*color);
    }
    // Set after the font, so that a request to underline holds whatever the font says. False
    // leaves the font's own setting alone.
    if (underline) {
        attributes.setFontUnderline(true);
    }
    AttributedString out(text, attributes);
    if (withParagraphStyle) {
        ParagraphStyle style;
        style.alignment = textAlignment(alignment);
        out.setParagraphStyle(style);
    }
    return out;
}

QString CommonFunUI::samsungToSamSung(const QString& text)
{
    QString out = text;
    // Case matters: "samsung" is replaced wherever it occurs, while "SAMSUNG" stays as it is. The
    // caller's text is not changed.
    return out.replace(QStringLiteral("samsung"), QStringLiteral("Samsung"), Qt::CaseSensitive);
}

void CommonFunUI::setWinAnimationBehavior(QWidget* window)
{
    // Does nothing; the call has no effect on the window.
    Q_UNUSED(window)
}

bool CommonFunUI::createDir(const QString& path)
{
    return MakeSureFolderExist(path);
}

// Removes a file, a link or a whole folder. An empty path or one with nothing there counts as
// success. When a folder cannot be removed completely, part of its contents may already be gone.
bool CommonFunUI::deleteFile(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || (!info.exists() && !info.isSymLink())) {
        return true;
    }
    // isDir() is also true for a link to a folder. The link test sends such a link to
    // QFile::remove, which deletes the link and leaves the target's contents alone.
    if (info.isDir() && !info.isSymLink()) {
        return QDir(path).removeRecursively();
    }
    return QFile::remove(path);
}

void CommonFunUI::showFileInFinder(const QString& path)
{
    if (!path.isEmpty()) {
        // Made absolute first, because a relative path would give a file URL that depends on the
        // current folder.
        FileManagerReveal::showItems({QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath())});
    }
}

void CommonFunUI::showFileInFinders(const QList<QUrl>& files)
{
    FileManagerReveal::showItems(files);
}

void CommonFunUI::showDirectoryInFinder(const QString& path)
{
    FileManagerReveal::openFolder(path);
}

// Computes the window's rectangle centred on the parent, keeping its size. A 400 by 300 window on
// an 800 by 600 parent at (100, 50) lands at (300, 200). A window larger than the parent sticks
// out on both sides. A null widget counts as an empty rectangle at the origin.
QRect CommonFunUI::centerRectFromWindow(const QWidget* window, const QWidget* parent)
{
    const QRect frame = window ? window->geometry() : QRect();
    const QRect parentFrame = parent ? parent->geometry() : QRect();
    const int dx = parentFrame.width() - frame.width();
    const int dy = parentFrame.height() - frame.height();
    return QRect(parentFrame.x() + dx / 2, parentFrame.y() + dy / 2, frame.width(), frame.height());
}

void CommonFunUI::centerWindow(QWidget* window, const QWidget* parent)
{
    if (!window || !parent) {
        return;
    }
    window->setGeometry(centerRectFromWindow(window, parent));
    window->update();
}

void CommonFunUI::localizeMenu(QMenu* menu, bool needLocalizeSubMenu)
{
    if (!menu) {
        return;
    }
    // The present text is the lookup key. translate() returns the key itself when it finds no
    // translation, so such entries keep their text.
    const auto localized = [](const QString& key) {
        return QCoreApplication::translate("Localizable", key.toUtf8().constData());
    };
    if (!menu->title().isEmpty()) {
        menu->setTitle(localized(menu->title()));
    }
    for (QAction* action : menu->actions()) {
        // Separators and other entries without a text are skipped.
        if (!action->text().isEmpty()) {
            action->setText(localized(action->text()));
        }
        if (needLocalizeSubMenu && action->menu()) {
            localizeMenu(action->menu(), true);
        }
    }
}

// Returns a random value from low up to, but not including, high, in steps of 1/10000. For 1 and 2
// the steps run from 10000 to 19999, so the results run from 1.0 to 1.9999.
float CommonFunUI::randomFloatBetween(float low, float high)
{
    // Written as a negation so that a NaN at either end also returns here.
    if (!(low < high)) {
        return low;
    }
    // Steps counted in 64 bits; ends beyond +-4e14 (and infinities) are clamped there, so every
    // conversion stays defined.
    static constexpr double kStepLimit = 4.0e18;
    const auto steps = [](float value) {
        return int64_t(std::clamp(double(value) * 10000.0, -kStepLimit, kStepLimit));
    };
    const int64_t lo = steps(low);
    const int64_t hi = steps(high);
    // Ends closer than one step can fall on the same step, as 0.00001 and 0.00002 both become 0.
    // The modulo below would then divide by zero.
    if (hi <= lo) {
        return low;
    }
    // With both ends clamped to 4e18 the difference is at most 8e18, which still fits into
    // int64_t.
    const uint64_t range = uint64_t(hi - lo);
    const int64_t value = int64_t(QRandomGenerator::global()->generate64() % range) + lo;
    // Rounding to float must not step outside [low, high).
    return std::clamp(float(double(value) / 10000.0), low, std::nextafter(high, low));
}

// Returns the path itself when it is free, otherwise the first free numbered name beside it:
// "Song.mp3" becomes "Song 1.mp3", then "Song 2.mp3". The file is not created, so the name is not
// reserved.
QString CommonFunUI::filePathWithExistFile(const QString& path)
{
    if (!isTaken(path)) {
        return path;
    }
    const QFileInfo info(path);
    const QString folder = info.path();
    const QString extension = info.suffix();
    // The number goes before the last suffix only, so "a.tar.gz" becomes "a.tar 1.gz".
    const QString name = extension.isEmpty() ? info.fileName() : info.completeBaseName();
    for (int n = 1; n <= 99999; ++n) {
        const QString candidate = extension.isEmpty()
                                      ? QStringLiteral("%1/%2 %3").arg(folder, name).arg(n)
                                      : QStringLiteral("%1/%2 %3.%4").arg(folder, name).arg(n).arg(extension);
        if (!isTaken(candidate)) {
            return candidate;
        }
    }
    // After 99999 taken names the result is empty, which callers must tell apart from a path.
    return {};
}

// Joins folder, name and suffix into a path not yet taken. The suffix is given without its dot and
// may be empty; an empty name or folder gives an empty result.
QString CommonFunUI::getNoExistsFileName(const QString& name, const QString& folder, const QString& suffix)
{
    if (name.isEmpty() || folder.isEmpty()) {
        return {};
    }
    const QString suffixPart = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    const QDir dir(folder);
    QString candidate = dir.filePath(name + suffixPart);
    // The plain name is tried first, then "name 1", "name 2" and so on, with no upper limit.
    for (int n = 1; isTaken(candidate); ++n) {
        candidate = dir.filePath(QStringLiteral("%1 %2%3").arg(name).arg(n).arg(suffixPart));
    }
    return candidate;
}

// Lists the files of the given types in a folder and its subfolders. A path that is not a folder
// gives an empty list, and so does an empty type list.
QStringList CommonFunUI::getFilesFromDirectory(const QString& path, const QStringList& types)
{
    QStringList out;
    if (!QFileInfo(path).isDir()) {
        return out;
    }
    QSet<QString> visited;
    listFiles(path, lowerCaseSet(types), out, visited);
    return out;
}

QStringList CommonFunUI::getFilesFromArrayURL(const QVariantList& entries, const QStringList& types, bool* hasDir)
{
    const QSet<QString> wanted = lowerCaseSet(types);
    QStringList out;
    // Shared by all entries, so a folder passed twice, or one lying inside another passed folder,
    // is searched once. Files passed directly are not checked for duplicates.
    QSet<QString> visited;
    for (const QVariant& entry : entries) {
        // Entries may be URLs or plain paths. A URL that is not a local file gives an empty path
        // and is skipped below.
        const QString path = entry.typeId() == QMetaType::QUrl ? entry.toUrl().toLocalFile() : entry.toString();
        const QFileInfo info(path);
        if (path.isEmpty() || !info.exists()) {
            continue;
        }
        if (info.isDir()) {
            // Only ever set to true, so the caller must initialise it to false.
            if (hasDir) {
                *hasDir = true;
            }
            listFiles(path, wanted, out, visited);
        } else if (wanted.contains(info.suffix().toLower())) {
            out.append(path);
        }
    }
    return out;
}

QString CommonFunUI::deviceNameWithKey(const QString& key)
{
    // An unknown identifier is returned unchanged.
    return deviceNames().value(key, key);
}

// Returns the text between two markers, ignoring case. Null means that no such part was found,
// while an empty text means that the markers touch; formatYoutobeDuration relies on this
// difference.
QString CommonFunUI::fetchStr(const QString& text, const QString& left, const QString& right)
{
    if (text.isEmpty() || left.isEmpty() || right.isEmpty() || text == left || text == right) {
        return {};
    }
    const qsizetype leftStart = text.indexOf(left, 0, Qt::CaseInsensitive);
    // Looks for the first right marker in the whole text, not for the first one after the left
    // marker. If it lies before the left marker's end, the result is null.
    const qsizetype rightStart = text.indexOf(right, 0, Qt::CaseInsensitive);
    if (leftStart < 0 || rightStart < 0) {
        return {};
    }
    const qsizetype leftEnd = leftStart + left.size();
    if (rightStart < leftEnd) {
        return {};
    }
    QString between = text.mid(leftEnd, rightStart - leftEnd);
    if (between.isNull()) {
        // Adjacent markers: present and empty, not missing.
        between = QStringLiteral("");
    }
    return between;
}

// Turns a duration such as "PT4M13S" into "04:13". The hours are looked up first, and each later
// part is searched from the nearest unit that can precede it.
QString CommonFunUI::formatYoutobeDuration(const QString& text)
{
    const QString hours = fetchStr(text, QStringLiteral("PT"), QStringLiteral("H"));
    QString minutes = fetchStr(text, QStringLiteral("H"), QStringLiteral("M"));
    // Without an hour part the minutes follow "PT" directly: "PT4M13S" has no "H", so this second
    // try finds "4".
    if (minutes.isNull()) {
        minutes = fetchStr(text, QStringLiteral("PT"), QStringLiteral("M"));
    }
    QString seconds = fetchStr(text, QStringLiteral("M"), QStringLiteral("S"));
    // The seconds can follow the minutes, the hours or "PT", tried in that order.
    if (seconds.isNull()) {
        seconds = fetchStr(text, QStringLiteral("H"), QStringLiteral("S"));
    }
    if (seconds.isNull()) {
        seconds = fetchStr(text, QStringLiteral("PT"), QStringLiteral("S"));
    }
    // A null part converts to 0, which fills in the missing units.
    auto number = [](const QString& part) { return part.toInt(); };
    auto two = [](int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    // A missing part counts as zero, so "PT1H3S" reads 01:00:03 and "PT2M" reads 02:00.
    if (!hours.isNull()) {
        return two(number(hours)) + QLatin1Char(':') + two(number(minutes)) + QLatin1Char(':') + two(number(seconds));
    }
    if (!minutes.isNull()) {
        return two(number(minutes)) + QLatin1Char(':') + two(number(seconds));
    }
    if (!seconds.isNull()) {
        return QStringLiteral("00:") + two(number(seconds));
    }
    // A text without any of the three parts comes back as it was given.
    return text;
}

QString CommonFunUI::formatYoutobeViews(int64_t count)
{
    // Groups digits by the default locale's rules, so 1234567 reads "1,234,567" in US English.
    return QLocale().toString(qlonglong(count));
}

QString CommonFunUI::uuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Makes a new folder with a unique name below the user's music folder and returns it with a
// trailing slash, or an empty text on failure. Each call makes another folder, and nothing here
// removes it.
QString CommonFunUI::temporaryPath()
{
    QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    if (music.isEmpty()) {
        music = QDir::homePath() + QStringLiteral("/Music");
    }
    const QString path = QStringLiteral("%1/%2/Temporary/%3/").arg(music, kProductFamilyName, uuid());
    if (!QFileInfo(path).isDir() && !QDir().mkpath(path)) {
        IM_Logger::share().logInfo("%s:%s", __func__,
                                   qUtf8Printable(QStringLiteral("cannot create the folder %1").arg(path)));
        return {};
    }
    return path;
}

// Chooses a bitrate from the average number of size units per second. A size of 3500000 over 100
// seconds gives 35000 and so 256000; 4500000 gives 45000 and so 320000.
int CommonFunUI::calcBitrate(int64_t size, double duration)
{
    if (duration == 0) {
        return 128000;
    }
    const double rate = double(size) / duration;
    // A negative duration gives a negative rate and ends here as well, with the same default as a
    // zero duration.
    if (std::isnan(rate) || rate < 32000) {
        return 128000;
    }
    if (rate < 40000) {
        return 256000;
    }
    if (rate < 50000) {
        return 320000;
    }
    // A duration near 0 gives a huge rate: saturate rather than overflow the int.
    return int(std::min(rate * 12800 / 16703, double(std::numeric_limits<int>::max())));
}

// Stores a folder under a settings key. On failure it returns false and leaves the earlier setting
// in place.
bool CommonFunUI::setDir(const QString& path, const QString& key, bool synchronize)
{
    if (path.isEmpty()) {
        return false;
    }
    QVariant value = path;
    // In the sandbox the folder is stored as bookmark data instead of a path. dirForPreferencesKey
    // must decode the same form, so the two have to change together.
    if (sandboxEnabled()) {
        QString error;
        const QByteArray bookmark = FolderBookmark::bookmarkDataWithPath(path, &error);
        if (bookmark.isEmpty()) {
            IM_Logger::share().logError("Create bookmark error :%s", qUtf8Printable(error));
            return false;
        }
        value = bookmark;
    }
    UserDefaults::standard().setObject(value, key);
    if (synchronize) {
        UserDefaults::standard().synchronize();
    }
    return true;
}

QString CommonFunUI::dirForPreferencesKey(const QString& key)
{
    const QVariant value = UserDefaults::standard().objectForKey(key);
    if (sandboxEnabled()) {
        // Only the type that setDir writes in the present mode is accepted. A path saved as text
        // outside the sandbox therefore reads as empty inside it, and a bookmark reads as empty
        // outside.
        return value.typeId() == QMetaType::QByteArray ? FolderBookmark::resolveBookmarkData(value.toByteArray())
                                                       : QString();
    }
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

bool CommonFunUI::sandboxEnabled()
{
    // A variable that is set but empty counts as not sandboxed.
    return !qEnvironmentVariable(kSandboxContainerVariable.toLatin1().constData()).isEmpty();
}

// Parses JSON into maps and lists. Text that does not parse gives an invalid QVariant, whereas
// "{}" gives a valid, empty map, so callers should test isValid().
QVariant CommonFunUI::deserializeJson(const QString& text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || document.isNull()) {
        return {};
    }
    return document.toVariant();
}

QString CommonFunUI::serializeDictionary(const QVariantMap& dictionary, bool pretty)
{
    QString problem;
    // Checked beforehand because Qt's conversion reports no error for a value that JSON cannot
    // hold. One bad value at any depth turns the whole result into "{}".
    if (!isJsonValue(dictionary, &problem)) {
        qWarning("%s: error: %s", __func__, qUtf8Printable(problem));
        return QStringLiteral("{}");
    }
    const QJsonDocument document(QJsonObject::fromVariantMap(dictionary));
    return QString::fromUtf8(document.toJson(pretty ? QJsonDocument::Indented : QJsonDocument::Compact));
}
