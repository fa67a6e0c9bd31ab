/*
 * Makes QFonts from a family name or from font files in the resources folder. The custom functions
 * all end in customFontWithName, which registers a file on first use and keeps its id in a static
 * hash under the path. That hash has no lock, so the calls must stay on one thread.
 */
#include "Foundation/CocoaAdditions/FontExtension.h"

#include "Basterra/IM_Logger.h"
#include "Platform/AppPaths.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>

#include <algorithm>

namespace FontExtension {

QFont systemFontOfSize(qreal size)
{
    QFont font(QStringLiteral("Noto Sans"));
    // setPixelSize needs a value above zero: 0.4 rounds to 0 and is raised to 1.
    font.setPixelSize(std::max(1, qRound(size)));
    return font;
}

std::optional<QFont> customFontOfSize(float size)
{
    return customFontWithName(kRegularFontName, kTrueTypeType, size);
}

std::optional<QFont> customBoldFontOfSize(float size)
{
    return customFontWithName(kBoldFontName, kTrueTypeType, size);
}

std::optional<QFont> customTTFFontWithName(const QString& name, float size)
{
    return customFontWithName(name, kTrueTypeType, size);
}

std::optional<QFont> customFontWithName(const QString& name, const QString& type, float size)
{
    // A slash in the name would lead the path into another folder.
    if (name.isEmpty() || name.contains(QLatin1Char('/'))) {
        return std::nullopt;
    }
    const QString path = AppPaths::resourcesDir() + QLatin1Char('/') + name + QLatin1Char('.') + type;
    // One registration per file: the database keeps every added font for the process.
    static QHash<QString, int> loaded;
    auto it = loaded.find(path);
    if (it == loaded.end()) {
        // A missing file is not remembered and is looked for again next time. A file that fails to
        // load is kept with its negative id, so it is tried and logged once.
        if (!QFile::exists(path)) {
            return std::nullopt;
        }
        const int id = QFontDatabase::addApplicationFont(path);
        if (id < 0) {
            IM_Logger::share().logError("The font %s could not be loaded.", qUtf8Printable(path));
        }
        it = loaded.insert(path, id);
    }
    if (it.value() < 0) {
        return std::nullopt;
    }
    const QStringList families = QFontDatabase::applicationFontFamilies(it.value());
    if (families.isEmpty()) {
        return std::nullopt;
    }
    // The style the file carries (Bold), so that a family with both faces answers this one.
    QFont font(families.first());
    // Everything behind the first hyphen: "NotoSans-Bold" gives "Bold". A name without one gives
    // an empty style, and the font's style is left alone.
    const QString style = name.section(QLatin1Char('-'), 1);
    if (!style.isEmpty()) {
        font.setStyleName(style);
    }
    if (style.compare(QLatin1String("Bold"), Qt::CaseInsensitive) == 0) {
        font.setBold(true);
    }
    font.setPixelSize(std::max(1, qRound(size)));
    return font;
}

} // namespace FontExtension
