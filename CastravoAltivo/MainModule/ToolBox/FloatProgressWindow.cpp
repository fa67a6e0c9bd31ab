/*
 * Sets up a frameless top-level window, even with a parent, that fills no background itself.
 */
#include "MainModule/ToolBox/FloatProgressWindow.h"

FloatProgressWindow::FloatProgressWindow(const QRect& contentRect, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    setGeometry(contentRect);
}
