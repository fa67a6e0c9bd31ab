/*
 * Changes the selection colour by writing it into the widget's own palette just before the base
 * class paints with it.
 */
#include "Foundation/CocoaControl/TableView/CustomHighLightTableView.h"

CustomHighLightTableView::CustomHighLightTableView(QWidget* parent) : QTableView(parent) {}

void CustomHighLightTableView::setHighlightColor(const ThemeColor& color)
{
    m_highlightColor = color;
    viewport()->update();
}

void CustomHighLightTableView::paintEvent(QPaintEvent* event)
{
    // Resolved at every draw, so a theme change needs only a redraw.
    const QColor wanted = (m_highlightColor.isNull() ? ThemeColor::tableViewSelete_Color() : m_highlightColor).color();
    // A palette change makes the widget repaint, so it is written only on a difference; the
    // following paint finds the colours equal.
    if (palette().color(QPalette::Highlight) != wanted) {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Highlight, wanted);
        setPalette(palette);
    }
    QTableView::paintEvent(event);
}
