#pragma once

#include <QFont>
#include <QString>

#include <optional>

// The fonts the application ships in its resources. GUI thread.
namespace FontExtension {

inline const QString kRegularFontName = QStringLiteral("NotoSans-Regular");
inline const QString kBoldFontName = QStringLiteral("NotoSans-Bold");
inline const QString kTrueTypeType = QStringLiteral("ttf");

// The application's system font (the shipped face's family) at `size` points.
QFont systemFontOfSize(qreal size);
// The shipped regular or bold face at `size` points; none when the resource is missing.
std::optional<QFont> customFontOfSize(float size);
std::optional<QFont> customBoldFontOfSize(float size);
std::optional<QFont> customTTFFontWithName(const QString& name, float size);
// Loads "<resources>/<name>.<type>" once per process and answers its face at `size` points;
// none when the file is missing or is not a font.
std::optional<QFont> customFontWithName(const QString& name, const QString& type, float size);

} // namespace FontExtension
