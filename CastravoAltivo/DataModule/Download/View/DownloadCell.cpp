/*
 * Attaches a cell's widget to the view that shows it and paints the cell background in the theme
 * colour for its highlight state.
 */
#include "DataModule/Download/View/DownloadCell.h"

#include "Foundation/ThemeKit/ThemeColor.h"

#include <QPainter>

void DownloadCell::setCellView(QWidget* view, QWidget* controlView)
{
    m_cellView = view;
    if (view && controlView && view->parentWidget() != controlView) {
        // Qt hides a widget when its parent changes, so it needs showing again.
        view->setParent(controlView);
    }
}

void DownloadCell::drawWithFrame(QPainter& painter, const QRect& frame, bool highlighted)
{
    painter.fillRect(frame, highlighted ? ThemeColor::tableViewSelete_Color().color()
                                        : ThemeColor::tableViewcommon_Color().color());
}
