/*
 * Draws the application icon with a round badge at the lower right that holds a progress pie and a
 * count. One static draw serves both the widget's paintEvent and the image from renderTile, so the
 * two match. setProgressNum stores the values and, for a positive count, passes the rendered tile
 * on as the window icon and the numbers to the launcher.
 */
#include "DataModule/Download/View/MTDockIconContentView.h"

#include "BasicModule/DockProcessSetter/DockProcessSetter.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// A rectangle given in bottom-left coordinates of a tile h high, in Qt's top-left ones.
QRectF flippedRect(qreal x, qreal y, qreal width, qreal height, int h)
{
    // In a tile 100 high, a rectangle 39 high that starts 3 above the bottom gets its top at 100 -
    // 3 - 39 = 58.
    return QRectF(x, h - y - height, width, height);
}

} // namespace

MTDockIconContentView& MTDockIconContentView::shareDockIconContentView()
{
    // Created at the first call, which needs a running QApplication, and never deleted, so no
    // widget destructor runs after the application object is gone.
    static MTDockIconContentView* view = new MTDockIconContentView(DockProcessSetter::applicationIcon(), 0, 0);
    return *view;
}

MTDockIconContentView::MTDockIconContentView(const QImage& image, float progress, int64_t num)
    : m_progress(progress), m_num(num), m_logoImage(image)
{
    resize(kSide, kSide);
}

void MTDockIconContentView::setProgressNum(float progress, int64_t num)
{
    m_progress = progress;
    m_num = num;
    update();
    // Without a positive count only the widget is redrawn; the window icon and the launcher are
    // not touched.
    if (num > 0) {
        QApplication::setWindowIcon(QIcon(QPixmap::fromImage(renderTile())));
        DockProcessSetter::sharedDockProcessSetter().showLauncherProgressCount(progress, num);
    }
}

QImage MTDockIconContentView::renderTile() const
{
    return renderTile(m_logoImage, m_progress, m_num);
}

QImage MTDockIconContentView::renderTile(const QImage& logo, float progress, int64_t num, int side)
{
    QImage tile(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it is cleared before the icon is drawn over it.
    tile.fill(Qt::transparent);
    QPainter painter(&tile);
    draw(painter, logo, progress, num, side, side);
    return tile;
}

void MTDockIconContentView::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    draw(painter, m_logoImage, m_progress, m_num, width(), height());
}

void MTDockIconContentView::draw(QPainter& painter, const QImage& logo, float progress, int64_t num, int w, int h)
{
    if (!logo.isNull()) {
        painter.drawImage(QRectF(0, 0, w, h), logo);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    // With nothing to count, the plain icon is the whole picture.
    if (num <= 0) {
        return;
    }
    const QColor grey = QColor::fromRgbF(0.9f, 0.9f, 0.9f);
    const QColor green = QColor::fromRgbF(0.59f, 0.85f, 0.45f);
    // Centre and radius in bottom-left coordinates.
    const qreal cx = 0.8 * w - 2;
    const qreal cy = 0.2 * h + 2;
    const qreal r = 0.2 * w;
    const QPointF centre(cx, h - cy);
    painter.setPen(Qt::NoPen);
    painter.setBrush(grey);
    painter.drawEllipse(centre, r, r);

    // The pie starts at 12 o'clock and runs clockwise over the finished fraction.
    QPainterPath pie;
    pie.moveTo(centre);
    // Qt counts angles anticlockwise from 3 o'clock, so 90 is the top and a negative sweep runs
    // clockwise: a progress of 0.25 sweeps -90 degrees and ends at 3 o'clock.
    pie.arcTo(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), 90.0, -double(progress) * 360.0);
    pie.closeSubpath();
    painter.setBrush(green);
    painter.drawPath(pie);

    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(20);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // In the 100 by 100 tile this box is 40 by 28 with its top at 65, about centred on the disc.
    QRectF textRect = flippedRect(0.6 * w - 2, (0.4 * w - 30) / 2 + 2, 0.4 * w, 28, h);
    // 999 is still printed as a number; from 1000 on the badge shows 999 with a small raised plus
    // sign.
    if (num >= 1000) {
        textRect.translate(0, -4);
        const QString base = QStringLiteral("999");
        const QFontMetricsF metrics(font);
        QFont small = font;
        small.setPixelSize(16);
        const QFontMetricsF smallMetrics(small);
        // Both widths are added up so that the digits and the plus sign are centred as one piece.
        const qreal total = metrics.horizontalAdvance(base) + smallMetrics.horizontalAdvance(QStringLiteral("+"));
        const qreal x = textRect.center().x() - total / 2;
        const qreal baseline = textRect.center().y() + metrics.ascent() / 2 - 2;
        painter.drawText(QPointF(x, baseline), base);
        painter.setFont(small);
        // The plus sign starts where the digits end and is raised by half their ascent.
        painter.drawText(QPointF(x + metrics.horizontalAdvance(base), baseline - metrics.ascent() / 2),
                         QStringLiteral("+"));
    } else {
        painter.drawText(textRect, Qt::AlignCenter, QString::number(num));
    }

    QPen ring(grey, 2);
    painter.setBrush(Qt::NoBrush);
    const QRectF ringRect = flippedRect(0.6 * w - 3, 3, 0.4 * w, 0.4 * w - 1, h);
    // The translucent black ring is drawn first and one pixel lower, so it shows as a shadow under
    // the grey ring.
    painter.setPen(QPen(QColor(0, 0, 0, 90), 2));
    painter.drawEllipse(ringRect.translated(0, 1));
    painter.setPen(ring);
    painter.drawEllipse(ringRect);
}
