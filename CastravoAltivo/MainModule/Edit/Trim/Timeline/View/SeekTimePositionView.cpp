/*
 * Paints the playhead line from its three-part slice over the whole widget, and lets mouse events
 * pass through so the timeline keeps receiving presses and drags.
 */
#include "SeekTimePositionView.h"

#include "Groundel/SliceAssistant.h"

#include <QPainter>

SeekTimePositionView::SeekTimePositionView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SeekTimePositionView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    SliceAssistant::draw3PartImage(painter, QRectF(rect()), QStringLiteral("timeline_position_"),
                                   QStringLiteral("MainSlice"), QPainter::CompositionMode_SourceOver, 1.0, false);
}
