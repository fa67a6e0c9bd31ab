#pragma once

#include <QPainter>
#include <QRectF>
#include <QString>

// Draws registered slices (SlicesManager) stretched by parts: the caps recorded for the slice
// keep their size, the rest stretches to fill the destination. A destination smaller than the
// caps shrinks the caps in proportion. An unknown slice draws nothing.
//
// `flip` says whether the caller's coordinates run top-down; Qt's always do, and images are
// drawn upright either way.
class SliceAssistant {
public:
    static void draw3PartImage(QPainter& painter, const QRectF& destination, const QString& slice, const QString& sheet,
                               QPainter::CompositionMode compositing, qreal alpha, bool flip);
    static void draw9PartImage(QPainter& painter, const QRectF& destination, const QString& slice, const QString& sheet,
                               QPainter::CompositionMode compositing, qreal alpha, bool flip);
};
