/*
 * Paints the ground under the preview picture and translates keys, mouse events and double clicks
 * into delegate calls. Full screen is a flag plus an ordered series of delegate calls: the
 * delegate moves the widget, and it learns the direction by reading the flag. Most handlers work
 * without a delegate, and the flag still changes then.
 */
#include "MainModule/Edit/Player/PlayerBackgroundView.h"

#include "MainModule/Edit/Player/PlayerBackgroundViewDelegate.h"

#include "Basterra/IM_Logger.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

PlayerBackgroundView::PlayerBackgroundView(QWidget* parent) : QWidget(parent)
{
    IM_Logger::share().logDebug("PlayerBackgroundView init");
    // Strong focus lets both a click and the Tab key bring the keyboard here, which keyPressEvent
    // depends on.
    setFocusPolicy(Qt::StrongFocus);
    // Tells Qt not to clear the background first, so paintEvent has to fill the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

PlayerBackgroundView::~PlayerBackgroundView()
{
    // Leaving full screen hands the view back while its delegate can still take it.
    playerExitFullScreenMode();
    IM_Logger::share().logDebug("PlayerBackgroundView dealloc");
}

void PlayerBackgroundView::setFillColor(const QColor& color)
{
    m_fillColor = color;
    update();
}

bool PlayerBackgroundView::playerEnterFullScreenMode()
{
    IM_Logger::share().logDebug("%s Enter", __func__);
    // The flag is still false during this call and true by playerFullScreenChange, which
    // PlayerViewController relies on to tell entering from leaving.
    if (m_delegate) {
        m_delegate->backgroundViewEnterFullScreenMode();
    }
    m_isFullScreen = true;
    // Without tracking, Qt sends move events only while a button is held, and hovering could not
    // bring up the full-screen controls.
    setMouseTracking(true);
    if (m_delegate) {
        m_delegate->playerFullScreenChange();
    }
    return true;
}

void PlayerBackgroundView::playerExitFullScreenMode()
{
    // Makes repeated calls harmless, such as those from the destructor when full screen was never
    // entered.
    if (!m_isFullScreen) {
        return;
    }
    IM_Logger::share().logDebug("%s Enter", __func__);
    // Asked before the view moves. The answer is kept so that playback the user had paused is not
    // resumed at the end.
    const bool paused = m_delegate && m_delegate->backgroundViewWillExitFullScreenToPausePlayer();
    if (m_delegate) {
        m_delegate->backgroundViewExitFullScreenMode();
    }
    m_isFullScreen = false;
    if (m_delegate) {
        m_delegate->playerFullScreenChange();
        if (paused) {
            m_delegate->backgroundViewToResumePlayerAfterExitFullScreenMode();
        }
    }
    setMouseTracking(false);
}

void PlayerBackgroundView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_fillColor.isValid() ? m_fillColor : QColor(50, 50, 50));
}

void PlayerBackgroundView::keyPressEvent(QKeyEvent* event)
{
    bool taken = false;
    if (m_delegate) {
        switch (event->key()) {
        case Qt::Key_Space:
            taken = m_delegate->play();
            break;
        case Qt::Key_Left:
            taken = m_delegate->back();
            break;
        case Qt::Key_Right:
            taken = m_delegate->next();
            break;
        case Qt::Key_Escape:
            taken = m_delegate->exitscreen();
            break;
        default:
            break;
        }
    }
    if (!taken) {
        QWidget::keyPressEvent(event); // on to the parent
    }
}

void PlayerBackgroundView::mousePressEvent(QMouseEvent* event)
{
    if (m_delegate) {
        m_delegate->backgroundViewMouseDownClick(event);
    }
    // Takes the focus even if it was elsewhere, so that the keys work after a click on the
    // picture.
    setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

void PlayerBackgroundView::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    // In full screen a move without buttons is hovering and shows the controls; a move with a
    // button held is passed on as a drag.
    if (m_isFullScreen && event->buttons() == Qt::NoButton) {
        if (m_delegate) {
            m_delegate->showFullScreenControllerView();
        }
        return;
    }
    if (m_delegate) {
        m_delegate->backgroundViewMouseDragged(event);
    }
}

void PlayerBackgroundView::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    if (m_delegate) {
        m_delegate->backgroundViewMouseUp(event);
    }
}

void PlayerBackgroundView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Another button, or a view that does not need full screen, gets Qt's default handling.
    if (!m_needFullScreen || event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    if (m_isFullScreen) {
        playerExitFullScreenMode();
    } else {
        playerEnterFullScreenMode();
    }
}

void PlayerBackgroundView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    emit resized();
}
