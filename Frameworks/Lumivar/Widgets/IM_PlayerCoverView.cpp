/*
 * Keeps the state that a cover's subclass paints from and asks for a repaint when it changes. The
 * display flag is only stored here; showing or hiding the widget is left to the caller.
 */
#include "Lumivar/Widgets/IM_PlayerCoverView.h"

#include "Questrel/IM_MediaItem.h"

IM_PlayerCoverView::IM_PlayerCoverView(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
}

IM_PlayerCoverView::~IM_PlayerCoverView() = default;

void IM_PlayerCoverView::setShouldDisplay(bool display)
{
    bShouldDisplay_ = display;
    update();
}

void IM_PlayerCoverView::setMediaItem(std::shared_ptr<IM_MediaItem> item)
{
    mediaItem_ = std::move(item);
    update();
}

void IM_PlayerCoverView::enterEvent(QEnterEvent* event)
{
    // Stored before the signal, so a slot that asks isMouseInside gets the new value.
    m_mouseInside = true;
    emit mouseInsideChanged(true);
    QWidget::enterEvent(event);
}

void IM_PlayerCoverView::leaveEvent(QEvent* event)
{
    m_mouseInside = false;
    emit mouseInsideChanged(false);
    QWidget::leaveEvent(event);
}
