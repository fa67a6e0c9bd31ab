#pragma once

#include "Foundation/CocoaAdditions/AttributedString.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>
#include <optional>

class QMenu;
class QWidget;

// Helpers that windows and controllers of every module call: the application's Info.plist, links,
// the interface language, attributed texts, folders and the file manager, window centring, menu
// localisation, random numbers, free file names, iOS model names, folder settings and JSON.
// Class methods only. GUI thread, except `uuid`, the listing helpers, `fetchStr` and the JSON
// helpers, which keep no state and may run on any thread.
// Keys of the attribute dictionaries of `makeupString`, spelt as the platform's attribute keys.
inline const QString kFontAttributeName = QStringLiteral("NSFont");                     // QFont
inline const QString kForegroundColorAttributeName = QStringLiteral("NSColor");         // QColor
inline const QString kParagraphStyleAttributeName = QStringLiteral("NSParagraphStyle"); // Qt::Alignment as int
inline const QString kUnderlineStyleAttributeName = QStringLiteral("NSUnderline");      // int, non-zero underlines

class CommonFunUI {
public:
    CommonFunUI() = delete;

    // The key's value in the localised Info.plist when it is there, else in the plain one.
    static QVariant mainBundleInfoForKey(const QString& key);
    static QVariant bundleForKey(const QString& key);
    // "CFBundleDisplayName"; empty when missing.
    static QString bundleDisplayName();

    // Opens an http, https or mailto link with the desktop's URL opener (never a shell). The text is
    // percent-escaped as UTF-8 first. False for an empty text, a text that makes no URL, any other
    // scheme, or when the desktop cannot open it.
    static bool openURL(const QString& urlStr);
    // The one gate for opening addresses: only http and https links with a host and mailto links
    // with an address pass (a link's text is outside input; "file:", script and custom-scheme
    // links are never run from a click). A mail link keeps only its to, cc, bcc, subject and body
    // fields. False, logged, for anything else or when the desktop refuses.
    static bool openURL(const QUrl& url);
    static bool isOpenableURL(const QUrl& url);
    // `openURL` of the Info.plist link under `key`; false when the value is empty.
    static bool openMainBundleURLForKey(const QString& key);

    // The interface language, lower case ("en", "de", "zh-hans"): the first of the user's languages
    // that the application has a translation for, else "en".
    static QString localLanguage();

    // Nothing for an empty text.
    static std::optional<AttributedString> makeupString(const QString& text, const QVariantMap& attributes);
    // The font and colour when given, the alignment always, the single underline when asked.
    static AttributedString attributedString(const QString& text, const std::optional<QFont>& font,
                                             const std::optional<QColor>& color, Qt::Alignment alignment,
                                             bool underline);

    // Every "samsung" becomes "Samsung" (case-sensitive).
    static QString samsungToSamSung(const QString& text);
    // The window manager decides how windows appear on this system: nothing to set.
    static void setWinAnimationBehavior(QWidget* window);

    // True when a folder exists at the path, else whether making it (with its parents) worked.
    static bool createDir(const QString& path);
    // True when nothing is at the path, else whether removing it (a folder with its contents)
    // worked. A symbolic link is removed itself, never what it points to.
    static bool deleteFile(const QString& path);
    // Shows the file selected in the desktop's file manager, or opens its folder.
    static void showFileInFinder(const QString& path);
    static void showFileInFinders(const QList<QUrl>& files);
    static void showDirectoryInFinder(const QString& path);

    // The window's geometry moved to the centre of the parent's; a missing window counts as empty.
    static QRect centerRectFromWindow(const QWidget* window, const QWidget* parent);
    static void centerWindow(QWidget* window, const QWidget* parent);

    // Replaces the menu's title and every action's text by its translation (context
    // "Localizable"); with `needLocalizeSubMenu`, submenus too.
    static void localizeMenu(QMenu* menu, bool needLocalizeSubMenu);

    // A random number from low to high (high excluded) in steps of 0.0001; low when the range is
    // empty (high not above low, or either is not a number). Ends beyond +-4e14 count as +-4e14.
    static float randomFloatBetween(float low, float high);

    // The path itself when free, else the first free "<folder>/<name> <n>.<extension>" for n from 1
    // to 99999 ("<folder>/<name> <n>" without an extension); empty when all are taken. A link,
    // even one to nothing, takes its name.
    static QString filePathWithExistFile(const QString& path);
    // The first free "<folder>/<name><.suffix>", "<folder>/<name> 1<.suffix>", ...; empty for an
    // empty name or folder.
    static QString getNoExistsFileName(const QString& name, const QString& folder, const QString& suffix);
    // Files under the folder, recursively, whose extension (any case) is one of `types`; entries of
    // a folder are visited last to first. Linked folders already visited are not entered again.
    static QStringList getFilesFromDirectory(const QString& path, const QStringList& types);
    // The same over a list of QUrl or path texts; sets *hasDir when an entry is a folder (never
    // clears it).
    static QStringList getFilesFromArrayURL(const QVariantList& entries, const QStringList& types, bool* hasDir);

    // The display name of an iOS model identifier, or the identifier itself.
    static QString deviceNameWithKey(const QString& key);

    // The text between the first `left` and the first `right` after it (both found ignoring case);
    // a null text when either is missing, the text equals a marker, or `right` starts inside `left`.
    static QString fetchStr(const QString& text, const QString& left, const QString& right);
    // An ISO 8601 duration ("PT1H2M3S") as "01:02:03", "15:33" or "00:45"; other texts unchanged.
    static QString formatYoutobeDuration(const QString& text);
    // The count with the user's digit grouping.
    static QString formatYoutobeViews(int64_t count);

    // A new UUID, upper case, without braces.
    static QString uuid();
    // A new folder "<music>/Castravo/Temporary/<uuid>/", made with its parents; empty (and logged)
    // when it cannot be made.
    static QString temporaryPath();
    // A bit-rate estimate from a size in bytes and a duration in seconds; 128000 when the rate is
    // not a number, at most INT_MAX.
    static int calcBitrate(int64_t size, double duration);

    // Folder settings in the user defaults: a path text, or bookmark data when sandboxed. False
    // and nothing stored for an empty path or when no bookmark can be made.
    // `synchronize` false leaves the write to the caller's next synchronize (several folders at once).
    static bool setDir(const QString& path, const QString& key, bool synchronize = true);
    // The stored folder; empty when nothing usable is stored (bookmark data read while not
    // sandboxed, or a bookmark that no longer resolves).
    static QString dirForPreferencesKey(const QString& key);
    // True when "APP_SANDBOX_CONTAINER_ID" is set and not empty.
    static bool sandboxEnabled();

    // The JSON text's object or array as QVariantMap / QVariantList; invalid when it is no JSON.
    static QVariant deserializeJson(const QString& text);
    // JSON text of the dictionary; "{}" (and a log line) when a value has no JSON form.
    static QString serializeDictionary(const QVariantMap& dictionary, bool pretty);

private:
    static AttributedString attributedString(const QString& text, const std::optional<QFont>& font,
                                             const std::optional<QColor>& color, Qt::Alignment alignment,
                                             bool underline, bool withParagraphStyle);
};
