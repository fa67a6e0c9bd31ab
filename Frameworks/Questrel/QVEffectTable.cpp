/*
 * Loads a list of picture effects from XML and answers lookups by GUID. The shared table is built
 * on first use by the same reader that serves any other path, and it does not change afterwards.
 * Reading is all or nothing: a parse error anywhere gives an empty table. Lookups walk the list in
 * file order and normalise both GUIDs before comparing, so the spelling in the file need not match
 * the caller's.
 */
#include "Questrel/QVEffectTable.h"

#include "Basterra/IM_Logger.h"
#include "Platform/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

const QVEffectTable& QVEffectTable::shared()
{
    // A static local is initialised once even when several threads arrive together; a failed read
    // therefore leaves the table empty until the program ends.
    static const QVEffectTable table = fromFile(QDir(AppPaths::resourcesDir()).filePath(kFileName));
    return table;
}

QVEffectTable QVEffectTable::fromFile(const QString& path)
{
    QVEffectTable table;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        IM_Logger::share().logError("QVEffectTable: the effect list %s cannot be read", qUtf8Printable(path));
        return table;
    }
    QXmlStreamReader xml(&file);
    Effect effect;
    bool inside = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            if (name == QLatin1String("PlugInfo")) {
                // Starting from a blank effect keeps a field missing here from inheriting the
                // previous entry's value.
                effect = Effect();
                inside = true;
            } else if (inside && name == QLatin1String("Caption")) {
                effect.caption = xml.readElementText().trimmed();
            } else if (inside && name == QLatin1String("GUID")) {
                effect.guid = xml.readElementText().trimmed();
            } else if (inside && name == QLatin1String("ThumbFileName")) {
                effect.thumbFileName = xml.readElementText().trimmed();
            } else if (inside && name == QLatin1String("Filter")) {
                effect.filter = xml.readElementText().trimmed();
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("PlugInfo")) {
            inside = false;
            // An entry without a GUID could not be looked up, so it is dropped.
            if (!effect.guid.isEmpty()) {
                table.m_effects.push_back(effect);
            }
        }
    }
    if (xml.hasError()) {
        IM_Logger::share().logError("QVEffectTable: the effect list %s is malformed: %s", qUtf8Printable(path),
                                    qUtf8Printable(xml.errorString()));
        return QVEffectTable();
    }
    return table;
}

QString QVEffectTable::keyOf(const QString& guid)
{
    QString key = guid.trimmed().toUpper();
    // Both braces must be there to be removed: "{ab-1}" becomes "AB-1", while "{ab-1" keeps its
    // brace.
    if (key.startsWith(QLatin1Char('{')) && key.endsWith(QLatin1Char('}'))) {
        key = key.mid(1, key.size() - 2);
    }
    return key;
}

QString QVEffectTable::filterOf(const QString& guid) const
{
    const QString key = keyOf(guid);
    if (key.isEmpty()) {
        return {};
    }
    for (const Effect& effect : m_effects) {
        if (keyOf(effect.guid) == key) {
            return effect.filter;
        }
    }
    return {};
}

QHash<QString, QString> QVEffectTable::filters() const
{
    QHash<QString, QString> all;
    for (const Effect& effect : m_effects) {
        // The keys keep the file's spelling, unlike the comparison in filterOf.
        all.insert(effect.guid, effect.filter);
    }
    return all;
}
