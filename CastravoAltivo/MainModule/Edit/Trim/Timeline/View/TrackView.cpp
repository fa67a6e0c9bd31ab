/*
 * Paints a track's flat ground and lets input through to the timeline view.
 */
#include "TrackView.h"

#include "TimelineFrames.h"

#include <QContextMenuEvent>
#include <QPainter>

namespace {
const QColor kGround(51, 49, 49);
}

TrackView::TrackView(QWidget* parent) : QWidget(parent)
{
    // In Qt this also keeps mouse events from the child widgets, so the clip views inside the
    // track get none either.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::ClickFocus);
}

TrackView::TrackView(const QRectF& frame, int64_t trackType, int trackIndex, QWidget* parent) : TrackView(parent)
{
    // The delegated constructor has already set the mouse and focus behaviour.
    m_trackType = trackType;
    m_trackIndex = trackIndex;
    TimelineFrames::setFrame(this, frame);
}

void TrackView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kGround);
}

void TrackView::contextMenuEvent(QContextMenuEvent* event)
{
    // The timeline view decides, from the clip under the pointer.
    event->ignore();
}
