/*
 * Paints a table header in one pass over the viewport: background, edge lines, then for each
 * visible column a divider and an elided title, and last a closing divider. Titles, fonts and
 * alignments are read from the model on every paint, while colours and switches come from members,
 * so a changed member shows only at the next repaint.
 */
#include "Foundation/CocoaControl/TableView/QVCustomTableHeaderView.h"

#include <QPaintEvent>
#include <QPainter>

namespace {

// The platform's grid colour, the colour of its controls and of their text.
const QColor kGridColor(0xe6, 0xe6, 0xe6);
const QColor kControlColor(0xff, 0xff, 0xff);
const QColor kControlTextColor(0x00, 0x00, 0x00, 0xd8);

} // namespace

QVCustomTableHeaderView::QVCustomTableHeaderView(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), m_dividerColor(kGridColor), m_topLineColor(kGridColor),
      m_bottomLineColor(kGridColor), m_textColor(kControlTextColor), m_backgroundColor(kControlColor)
{
    setSectionsClickable(false);
    setHighlightSections(false);
}

void QVCustomTableHeaderView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QRectF dirty = event->rect();
    const QRectF bounds = viewport()->rect();
    painter.fillRect(dirty, m_backgroundColor);
    // Lines lie on the header's edges, one point wide, along the part being redrawn.
    if (m_drawTopLine) {
        painter.fillRect(QRectF(dirty.x(), bounds.top(), dirty.width(), 1), m_topLineColor);
    }
    if (m_drawBottomLine) {
        painter.fillRect(QRectF(dirty.x(), bounds.height() - 1, dirty.width(), 1), m_bottomLineColor);
    }
    QRectF last;
    bool anyColumn = false;
    // Walking in visual order makes `last` the final visible column even after columns were moved,
    // which the closing divider needs.
    for (int visual = 0; visual < count(); ++visual) {
        const int logical = logicalIndex(visual);
        if (isSectionHidden(logical)) {
            continue;
        }
        const QRectF header(sectionViewportPosition(logical), 0, sectionSize(logical), height());
        last = header;
        anyColumn = true;
        if (m_drawDivider) {
            painter.fillRect(QRectF(header.x(), header.y(), 0.5, header.height()), m_dividerColor);
        }
        const QString title = model() ? model()->headerData(logical, orientation()).toString() : QString();
        if (title.isEmpty()) {
            continue;
        }
        const QVariant fontValue = model()->headerData(logical, orientation(), Qt::FontRole);
        const QFont font = fontValue.isValid() ? fontValue.value<QFont>() : this->font();
        const QVariant alignValue = model()->headerData(logical, orientation(), Qt::TextAlignmentRole);
        // Only the horizontal bits of the model's alignment count; the vertical place is fixed
        // below.
        const Qt::Alignment align =
            alignValue.isValid() ? Qt::Alignment(alignValue.toInt()) & Qt::AlignHorizontal_Mask : Qt::AlignLeft;
        QRectF text = header.adjusted(0, 1, 0, -1);
        // With a 32-point header and a font height of 16, the text box is 30 high, so its top is
        // (30 - 16) / 2 = 7.
        const qreal h = QFontMetricsF(font).height();
        // Measured from the header's origin, as the rule says, not added to the title's y.
        text.moveTop((text.height() - h) / 2);
        text.setHeight(h);
        // setLeft keeps the right edge, so the margin narrows the box and the title is elided at
        // the column's end.
        text.setLeft(text.left() + m_leftMargin);
        painter.setFont(font);
        painter.setPen(m_textColor);
        painter.drawText(text, int(align | Qt::AlignTop),
                         QFontMetricsF(font).elidedText(title, Qt::ElideRight, text.width()));
    }
    if (m_drawDivider && anyColumn) {
        // A column from 100 to 180 gets its closing line at 179.5, inside its own width.
        painter.fillRect(QRectF(last.right() - 0.5, last.y(), 0.5, last.height()), m_dividerColor);
    }
}
