/*
 * Covers its parent with a translucent dark layer that shows a spinner and a title, and keeps
 * input from what lies beneath. The spinner and label are made on first use, and
 * progressIndicator() and label() also place them anew for the present size at each call.
 * startAnimation() shows both and takes the focus so that keys arrive here too. The event handlers
 * accept what they get, which stops Qt from passing it on to the parent widget.
 */
#include "Foundation/CocoaControl/Control/SimpleHUDView.h"

#include "Basterra/IM_Logger.h"
#include "Foundation/CocoaControl/Control/SpinnerIndicator.h"
#include "Platform/Geometry.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

SimpleHUDView::SimpleHUDView(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
}

SpinnerIndicator* SimpleHUDView::progressIndicator()
{
    if (!m_indicator) {
        m_indicator = new SpinnerIndicator(this);
        m_indicator->setDisplayedWhenStopped(false);
    }
    // Centred at each call: in a view of 400 by 300, a side of 32 gives x 184 and y 134.
    const int s = m_indicator->side();
    m_indicator->setGeometry((width() - s) / 2, (height() - s) / 2, s, s);
    // Light spokes on the dark backing.
    m_indicator->changeToLightColor();
    return m_indicator;
}

void SimpleHUDView::setProgressIndicator(SpinnerIndicator* indicator)
{
    // Setting the same spinner again must return early, or the delete below would destroy the one
    // being set.
    if (indicator == m_indicator) {
        return;
    }
    delete m_indicator;
    // The view takes ownership. After null, the next progressIndicator() call makes a new spinner.
    m_indicator = indicator;
    if (m_indicator) {
        m_indicator->setParent(this);
    }
}

QRectF SimpleHUDView::roundRect() const
{
    // Below a width of 256 there is no square, and paintEvent tests for the empty result. A view
    // of 400 by 300 gets it at x 136, y 86.
    if (width() < 256) {
        return {};
    }
    return QRectF((width() - 128) / 2.0, (height() - 128) / 2.0, 128, 128);
}

QLabel* SimpleHUDView::label()
{
    if (!m_label) {
        m_label = new QLabel(this);
        m_label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        // Titles wider than the square take a second line instead of being cut.
        m_label->setWordWrap(true);
        // Clicks on the text go to this view, which swallows them.
        m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
        QFont font(QStringLiteral("Noto Sans"));
        font.setPixelSize(13);
        m_label->setFont(font);
        m_label->setStyleSheet(QStringLiteral("color: white; background: transparent"));
        m_label->hide();
    }
    // 8 points under the spinner, as wide as the rounded square's inside, down to its bottom edge.
    const int s = progressIndicator()->side();
    const qreal spinnerY = (height() - s) / 2.0; // the same either way up
    // The rectangle is measured from the bottom edge and then flipped. With a height of 300 and a
    // side of 32, spinnerY is 134 and the label spans 86 to 126 from the bottom, so its top lands
    // at 174, 8 below the spinner's end at 166.
    m_label->setGeometry(Geometry::flipped(QRectF(roundRect().x() + 8, spinnerY - 48, 112, 40), height()).toRect());
    return m_label;
}

void SimpleHUDView::startAnimation()
{
    progressIndicator()->startAnimation();
    label()->show();
    setFocus(Qt::OtherFocusReason);
}

void SimpleHUDView::stopAnimation()
{
    progressIndicator()->stopAnimation();
    // Tests the member rather than calling label(), which would create one just to hide it.
    if (m_label) {
        m_label->hide();
    }
}

void SimpleHUDView::setTitle(const QString& title)
{
    label()->setText(title);
}

void SimpleHUDView::setTitleColor(const QColor& color)
{
    // The new sheet replaces the old one whole, so the transparent background is repeated. HexArgb
    // carries the colour's alpha along.
    label()->setStyleSheet(QStringLiteral("color: %1; background: transparent").arg(color.name(QColor::HexArgb)));
}

void SimpleHUDView::setDrawRoundRect(bool draw)
{
    m_drawRoundRect = draw;
    update();
}

void SimpleHUDView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // An alpha of 51 out of 255 is 20 percent black; the square adds 40 percent over it, which
    // leaves 0.8 times 0.6, or 48 percent, of what is behind.
    painter.fillRect(rect(), QColor(0, 0, 0, 51));
    const QRectF square = roundRect();
    if (m_drawRoundRect && !square.isEmpty()) {
        QPainterPath path;
        path.addRoundedRect(square, 15, 15);
        painter.fillPath(path, QColor(0, 0, 0, 102));
    }
}

void SimpleHUDView::mousePressEvent(QMouseEvent* event)
{
    IM_Logger::share().logInfo("mouseDown");
    event->accept();
}

void SimpleHUDView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void SimpleHUDView::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

void SimpleHUDView::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
}

void SimpleHUDView::wheelEvent(QWheelEvent* event)
{
    event->accept();
}

// QWidget's own handler is not called, since it ignores keys and so would let them travel to the
// parent.
void SimpleHUDView::keyPressEvent(QKeyEvent* event)
{
    IM_Logger::share().logInfo("keyDown");
    event->accept();
}

void SimpleHUDView::keyReleaseEvent(QKeyEvent* event)
{
    event->accept();
}

bool SimpleHUDView::focusNextPrevChild(bool)
{
    // Tab stays here too: the focus must not move to a widget under the cover.
    return true;
}
