#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

// The application's Info.plist: the property list "Info.plist" in the resources folder
// (AppPaths::resourcesDir()), and its localised overrides "<language>.lproj/InfoPlist.plist"
// beside it. Each file is read once per path and kept; a missing or unreadable file reads as an
// empty dictionary (and a warning). Thread-safe.
class InfoPlist {
public:
    static QString path();
    static QVariantMap dictionary();
    // The plain value; invalid when the key is absent.
    static QVariant valueForKey(const QString& key);
    // The value of the first localised Info.plist, in the order of the user's interface languages,
    // that has the key; invalid when none has it.
    static QVariant localizedValueForKey(const QString& key);
    // The text of `key` in the strings table `table`: the property list
    // "<language>.lproj/<table>.strings" of the first of the user's interface languages, then of
    // English, that has the key; the key itself when none has it.
    static QString localizedStringForKey(const QString& key, const QString& table);
};
