#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QString>

// What a recipe needs besides its own entry: colours by palette name and icon glyphs by name.
struct RecipeContext {
    QFont iconFont;
    QHash<QString, uint> iconCodes;

    // "#rrggbb", "#aarrggbb" or a dark palette name, optionally "name@0.5" for an alpha.
    QColor color(const QJsonValue& value, const QColor& fallback = QColor()) const;
};

// Paints one slice of the catalogue into an image of its size; an error sentence for an entry
// it cannot paint.
QImage paintSlice(const QJsonObject& entry, const RecipeContext& context, QString* error);
