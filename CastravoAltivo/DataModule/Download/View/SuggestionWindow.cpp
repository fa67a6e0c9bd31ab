/*
 * Places the pop-up at the given rectangle, leaving its behaviour to PopupWindow.
 */
#include "DataModule/Download/View/SuggestionWindow.h"

SuggestionWindow::SuggestionWindow(const QRect& contentRect, QWidget* parent) : PopupWindow(parent)
{
    setGeometry(contentRect);
}
