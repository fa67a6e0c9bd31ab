/*
 * Switches mouse input on or off for a widget and its children.
 */
#include "MainModule/ToolBox/ResponseView.h"

ResponseView::ResponseView(QWidget* parent) : QWidget(parent) {}

void ResponseView::setCanResponse(bool canResponse)
{
    m_canResponse = canResponse;
    setAttribute(Qt::WA_TransparentForMouseEvents, !canResponse);
}
