/*
 * Sizes, places and paints a bubble window around one borrowed content view. Changes to content,
 * margin, arrow or anchor run through updateGeometryAndBackground, which derives the window's size
 * from the content and its position from the arrow's tip; painting then builds the outline from
 * the resulting size. Deactivation and Escape end in the same signal, and the bubble does not hide
 * itself.
 */
#include "Foundation/CocoaControl/Window/TipBubbleWindow.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

TipBubbleWindow::TipBubbleWindow(QWidget* view)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
      m_backgroundColor(ThemeColor::boxContentColor())
{
    // Leaves the area outside the rounded outline and beside the arrow see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    setTipView(view);
}

TipBubbleWindow::~TipBubbleWindow()
{
    // Hands the content back before QWidget's destructor runs, which would delete it as a child.
    setTipView(nullptr);
}

void TipBubbleWindow::setBackgroundColor(const ThemeColor& color)
{
    m_backgroundColor = color;
    update();
}

void TipBubbleWindow::setBorderWidth(qreal width)
{
    m_borderWidth = std::max<qreal>(0, width);
    updateGeometryAndBackground();
}

void TipBubbleWindow::setCornerRadius(qreal radius)
{
    m_cornerRadius = std::max<qreal>(0, radius);
    update();
}

void TipBubbleWindow::setArrowBaseWidth(qreal width)
{
    m_arrowBaseWidth = std::max<qreal>(0, width);
    update();
}

void TipBubbleWindow::setArrowHeight(qreal height)
{
    m_arrowHeight = std::max<qreal>(0, height);
    updateGeometryAndBackground();
}

void TipBubbleWindow::setHasArrow(bool hasArrow)
{
    m_hasArrow = hasArrow;
    updateGeometryAndBackground();
}

void TipBubbleWindow::setExtendsRight(bool extendsRight)
{
    m_extendsRight = extendsRight;
    updateGeometryAndBackground();
}

qreal TipBubbleWindow::arrowX() const
{
    // With radius 8 and arrow base 16, a 200 wide bubble extending right has its arrow at 8 + 8 +
    // 8 = 24; a 40 wide one at 20.
    if (!m_extendsRight) {
        return width() / 2.0;
    }
    // Clear of the rounded corner, never past the middle.
    return std::min(width() / 2.0, m_cornerRadius + m_arrowBaseWidth / 2 + 8);
}

void TipBubbleWindow::setTipView(QWidget* view)
{
    if (view == m_tipView) {
        return;
    }
    if (m_tipView) {
        m_tipView->hide();
        m_tipView->setParent(m_tipViewHome);
        m_tipView->setGeometry(m_tipViewHomeGeometry);
        // Without a parent, show() would open the view as a window of its own, so it stays hidden.
        if (m_tipViewHome && !m_tipViewWasHidden) {
            m_tipView->show();
        }
    }
    m_tipView = view;
    if (view) {
        // Parent, place and visibility must be recorded before setParent, which changes them; it
        // also hides the view, hence the show() after it.
        m_tipViewHome = view->parentWidget();
        m_tipViewHomeGeometry = view->geometry();
        m_tipViewWasHidden = view->isHidden();
        view->setParent(this);
        view->show();
    }
    updateGeometryAndBackground();
}

void TipBubbleWindow::setPointSide(const QPointF& point, TipBubbleSide side)
{
    m_point = point;
    m_side = side;
    // Holds back painting while size and place change, so no half-updated bubble appears.
    setUpdatesEnabled(false);
    updateGeometryAndBackground();
    setUpdatesEnabled(true);
    update();
}

QPointF TipBubbleWindow::arrowTip() const
{
    const QPointF anchor = m_inWindow ? QPointF(m_inWindow->mapToGlobal(m_point.toPoint())) : m_point;
    return m_side == TipBubbleSideBelow ? anchor + QPointF(0, m_distance) : anchor - QPointF(0, m_distance);
}

void TipBubbleWindow::updateGeometryAndBackground()
{
    const QSize content = m_tipView ? m_tipView->size() : QSize();
    const qreal arrow = m_hasArrow ? m_arrowHeight : 0;
    const QSize size(qCeil(content.width() + 2 * m_borderWidth), qCeil(content.height() + 2 * m_borderWidth + arrow));
    const QPointF tip = arrowTip();
    const bool below = m_side == TipBubbleSideBelow;
    // Resized before the position is worked out, because arrowX() reads the current width. A 100
    // by 20 content with margin 2 and arrow 6 gives 104 by 30; centred, its left edge lies 52 left
    // of the tip.
    resize(size);
    const QPoint topLeft(qRound(tip.x() - arrowX()), qRound(below ? tip.y() : tip.y() - size.height()));
    setGeometry(QRect(topLeft, size));
    if (m_tipView) {
        m_tipView->move(qRound(m_borderWidth), qRound(m_borderWidth + (below ? arrow : 0)));
    }
    update();
}

QPainterPath TipBubbleWindow::bubblePath() const
{
    const qreal arrow = m_hasArrow ? m_arrowHeight : 0;
    const bool below = m_side == TipBubbleSideBelow;
    // Half-pixel insets centre the one-pixel outline on whole pixels; the arrow's strip is left
    // out of the box.
    const QRectF box = QRectF(rect()).adjusted(0.5, below ? arrow + 0.5 : 0.5, -0.5, below ? -0.5 : -arrow - 0.5);
    const qreal radius = std::min({m_cornerRadius, box.width() / 2, box.height() / 2});
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    if (m_hasArrow && arrow > 0) {
        const qreal mid = arrowX();
        // Keeps the arrow's base on the straight part of the edge, clear of the rounded corners.
        const qreal half =
            std::min(m_arrowBaseWidth / 2,
                     std::max<qreal>(0, (m_extendsRight ? std::min(mid, width() - mid) : box.width() / 2) - radius));
        QPainterPath triangle;
        if (below) {
            triangle.moveTo(mid - half, box.top() + 0.5);
            triangle.lineTo(mid, 0.5);
            triangle.lineTo(mid + half, box.top() + 0.5);
        } else {
            triangle.moveTo(mid - half, box.bottom() - 0.5);
            triangle.lineTo(mid, height() - 0.5);
            triangle.lineTo(mid + half, box.bottom() - 0.5);
        }
        triangle.closeSubpath();
        // The triangle's base reaches half a pixel into the box, so the union has one outline with
        // no line across the arrow.
        path = path.united(triangle);
    }
    return path;
}

void TipBubbleWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = bubblePath();
    painter.fillPath(path, m_backgroundColor.color());
    painter.setPen(QPen(ThemeColor::color_2F2B2C().color(), 1));
    painter.drawPath(path);
}

void TipBubbleWindow::cancelOperation()
{
    emit resignedKey();
}

bool TipBubbleWindow::event(QEvent* event)
{
    // A deactivation that arrives when the bubble is already hidden is not reported.
    if (event->type() == QEvent::WindowDeactivate && isVisible()) {
        emit resignedKey();
    }
    return QWidget::event(event);
}

void TipBubbleWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        cancelOperation();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
