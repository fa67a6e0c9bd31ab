/*
 * Reads property lists from the resources folder and answers lookups in them, plain or localised.
 * Every lookup goes through one reader that keeps each parsed file in a process-wide cache keyed
 * by path. Localised lookups try the folders of the user's interface languages in order and stop
 * at the first file that holds the key, so a partly translated language falls through to the next
 * one key by key.
 */
#include "Foundation/Common/InfoPlist.h"

#include "Platform/AppPaths.h"
#include "Platform/PropertyList.h"

#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

Q_LOGGING_CATEGORY(lcInfoPlist, "castravo.infoplist")

namespace {

QVariantMap readDictionary(const QString& path, bool warnWhenMissing)
{
    // The lock is held during the file read too, so two threads asking for the same path parse it
    // once.
    static QMutex mutex;
    static QHash<QString, QVariantMap> cache;
    QMutexLocker lock(&mutex);
    const auto cached = cache.constFind(path);
    if (cached != cache.constEnd()) {
        return *cached;
    }
    QVariantMap values;
    if (QFileInfo::exists(path)) {
        const QVariant root = PropertyList::readFile(path);
        if (root.typeId() == QMetaType::QVariantMap) {
            values = root.toMap();
        } else {
            qCWarning(lcInfoPlist) << "cannot read" << path << "as a dictionary";
        }
    } else if (warnWhenMissing) {
        qCWarning(lcInfoPlist) << "no Info.plist at" << path;
    }
    // An empty result is kept as well: a missing file is not looked for again, its warning appears
    // once, and a file added later stays unseen until restart.
    cache.insert(path, values);
    return values;
}

// "de-DE" gives "de-DE", "de_DE", "de".
QStringList languageFolders()
{
    QStringList out;
    for (const QString& language : QLocale::system().uiLanguages()) {
        QString underscored = language;
        underscored.replace(QLatin1Char('-'), QLatin1Char('_'));
        const QString base = language.section(QLatin1Char('-'), 0, 0);
        // "zh-Hans-CN" gives "zh-Hans-CN", "zh_Hans_CN" and "zh"; a plain "de" gives the same name
        // three times and is kept once.
        for (const QString& name : {language, underscored, base}) {
            if (!name.isEmpty() && !out.contains(name)) {
                out.append(name);
            }
        }
    }
    return out;
}

} // namespace

QString InfoPlist::path()
{
    return AppPaths::resourcesDir() + QStringLiteral("/Info.plist");
}

QVariantMap InfoPlist::dictionary()
{
    return readDictionary(path(), true);
}

QVariant InfoPlist::valueForKey(const QString& key)
{
    return dictionary().value(key);
}

QVariant InfoPlist::localizedValueForKey(const QString& key)
{
    const QString resources = AppPaths::resourcesDir();
    for (const QString& language : languageFolders()) {
        const QVariantMap values =
            readDictionary(resources + QLatin1Char('/') + language + QStringLiteral(".lproj/InfoPlist.plist"), false);
        const auto found = values.constFind(key);
        if (found != values.constEnd()) {
            return *found;
        }
    }
    return {};
}

QString InfoPlist::localizedStringForKey(const QString& key, const QString& table)
{
    const QString resources = AppPaths::resourcesDir();
    QStringList languages = languageFolders();
    // English comes last, so it serves only keys that the user's languages lack; a second "en" in
    // the list merely repeats a cached lookup.
    languages.append(QStringLiteral("en"));
    for (const QString& language : languages) {
        const QVariantMap strings = readDictionary(resources + QLatin1Char('/') + language + QStringLiteral(".lproj/") +
                                                       table + QStringLiteral(".strings"),
                                                   false);
        const auto found = strings.constFind(key);
        // An entry that is not text is passed over and the search goes on with the next language.
        if (found != strings.constEnd() && found->typeId() == QMetaType::QString) {
            return found->toString();
        }
    }
    return key;
}
