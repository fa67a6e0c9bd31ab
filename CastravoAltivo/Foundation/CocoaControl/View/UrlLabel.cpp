/*
 * Draws a one-line link and opens its address when the left button is released over the label.
 * Accepting the press makes Qt deliver the matching release here, and dragging out before letting
 * go cancels the click.
 */
#include "Foundation/CocoaControl/View/UrlLabel.h"

#include "Foundation/CocoaAdditions/AttributedString.h"
#include "Foundation/CocoaControl/View/LinkOpener.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

UrlLabel::UrlLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setAutoFillBackground(false);
    setFrameShape(QFrame::NoFrame);
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);
    // paintEvent takes its pen from this palette entry, so changing the palette recolours the
    // link.
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, kSystemBlueColor);
    setPalette(palette);
    setCursor(Qt::PointingHandCursor);
}

void UrlLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    const QRect area = contentsRect();
    Qt::Alignment align = alignment();
    if (!(align & Qt::AlignVertical_Mask)) {
        align |= Qt::AlignVCenter;
    }
    // Only the drawn copy is shortened. text() keeps the full string, so a release without a set
    // URL still opens the whole address.
    painter.drawText(area, int(align | Qt::TextSingleLine),
                     painter.fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width()));
}

void UrlLabel::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void UrlLabel::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) {
        return;
    }
    if (!m_url.isEmpty()) {
        LinkOpener::openURL(m_url);
    } else {
        LinkOpener::openURLString(text());
    }
}
