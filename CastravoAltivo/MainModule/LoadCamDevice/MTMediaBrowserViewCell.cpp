/*
 * Keeps the geometry of a cell in bottom-left coordinates and flips it for Qt at the moment of
 * use. A resize places the two labels through `layoutParts`, and painting draws either the
 * thumbnail frame or the separator, depending on the style.
 */
#include "MainModule/LoadCamDevice/MTMediaBrowserViewCell.h"

#include "Foundation/GlobalDefine/GlobalFunction.h"
#include "Platform/Geometry.h"

#include <QLabel>
#include <QPainter>

namespace {
// The thumbnail frame behind the picture, 2 points below its bottom edge.
constexpr qreal kFrameWidth = 178;
constexpr qreal kFrameHeight = 102;
} // namespace

MTMediaBrowserViewCell::MTMediaBrowserViewCell(int32_t style, const QString& reuseIdentifier, QWidget* parent)
    : QWidget(parent), m_style(style), m_reuseIdentifier(reuseIdentifier)
{
    m_imageView = new QLabel(this);
    m_imageView->setScaledContents(true);
    m_textLabel = new QLabel(this);
    m_textLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    // Hover and clicks belong to the cell, not to its picture and text.
    for (QLabel* part : {m_imageView, m_textLabel}) {
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Inside a constructor this runs the base version, even for a subclass that overrides it.
    reset();
}

MTMediaBrowserViewCell::MTMediaBrowserViewCell(QWidget* parent)
    : MTMediaBrowserViewCell(StylePlain, kMTMediaBrowserViewCellIdentifier, parent)
{
}

// Style, identifier and delegate survive, so the cell still fits the pool it came from.
void MTMediaBrowserViewCell::reset()
{
    m_imageView->clear();
    m_textLabel->clear();
    m_separatorStyle = 1;
    m_selectionStyle = 0;
    m_selected = false;
}

QRectF MTMediaBrowserViewCell::imageRect() const
{
    if (m_style != StyleThumbnail) {
        return {};
    }
    // A cell of 180 by 139 gets a picture of 178 by 100 from y = 29 to 129, leaving 10 points free
    // above it.
    return {1, 29, width() - 2.0, height() - 39.0};
}

QRectF MTMediaBrowserViewCell::textLabelRect() const
{
    if (m_style != StyleThumbnail) {
        return {};
    }
    return {0, 0, qreal(width()), 19};
}

void MTMediaBrowserViewCell::setImage(const QImage& image)
{
    m_imageView->setPixmap(QPixmap::fromImage(image));
}

// Depends on the current height, so the labels have to be placed again after a resize.
QRect MTMediaBrowserViewCell::toWidget(const QRectF& rect) const
{
    return Geometry::flipped(rect, height()).toRect();
}

void MTMediaBrowserViewCell::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutParts();
}

void MTMediaBrowserViewCell::layoutParts()
{
    m_imageView->setGeometry(toWidget(imageRect()));
    m_textLabel->setGeometry(toWidget(textLabelRect()));
}

void MTMediaBrowserViewCell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_style == StyleThumbnail) {
        const QRectF frame(0, imageRect().y() - 2, kFrameWidth, kFrameHeight);
        painter.drawImage(Geometry::flipped(frame, height()), imageNamed(QStringLiteral("ThumbBackGround")));
    } else if (m_separatorStyle == 1) {
        painter.setPen(palette().color(QPalette::Mid));
        // The half point centres the line on the last pixel row.
        painter.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
    }
}
