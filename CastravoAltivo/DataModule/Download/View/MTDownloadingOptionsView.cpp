/*
 * Tiles one image over just the dirty rectangle, with a phase that lines each repaint up with
 * tiles counted from the view's origin.
 */
#include "DataModule/Download/View/MTDownloadingOptionsView.h"

#include "Foundation/GlobalDefine/GlobalFunction.h"

#include <QPaintEvent>
#include <QPainter>

MTDownloadingOptionsView::MTDownloadingOptionsView(QWidget* parent)
    : QWidget(parent), m_left(imageNamed(QStringLiteral("DownloadingBottomLeft"))),
      m_right(imageNamed(QStringLiteral("DownloadingBottomRight"))),
      m_middle(imageNamed(QStringLiteral("DownloadingBottomMiddle")))
{
}

QPoint MTDownloadingOptionsView::patternPhase(const QRect& dirty, const QSize& tile)
{
    if (tile.isEmpty()) {
        return {};
    }
    // With tiles 10 wide, a dirty rectangle starting at x 23 begins 3 into a tile.
    return QPoint(dirty.x() % tile.width(), dirty.y() % tile.height());
}

void MTDownloadingOptionsView::paintEvent(QPaintEvent* event)
{
    if (m_middle.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.save();
    // Logical size, as the dirty rectangle is logical too: 40 pixels at ratio 2 repeat every 20.
    const QSize tile = m_middle.deviceIndependentSize().toSize();
    painter.drawTiledPixmap(event->rect(), QPixmap::fromImage(m_middle), patternPhase(event->rect(), tile));
    painter.restore();
}
