/*
 * Lets mouse events through and skips Qt's background fill.
 */
#include "MarkDstView.h"

MarkDstView::MarkDstView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}
