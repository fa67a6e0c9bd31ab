/*
 * Keeps one translucent top-level window lying over a view, by filtering the events of that view
 * and of its window and taking over the view's screen rectangle on each move, resize or show.
 */
#include "Lumivar/Widgets/HighLevelSubWindow.h"

#include <QEvent>

HighLevelSubWindow::HighLevelSubWindow() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
}

HighLevelSubWindow* HighLevelSubWindow::window()
{
    // The QPointer goes null when the window is destroyed, so the next call makes a new one.
    static QPointer<HighLevelSubWindow> shared;
    if (!shared) {
        shared = new HighLevelSubWindow;
    }
    return shared;
}

void HighLevelSubWindow::placeOver(QWidget* view)
{
    if (m_view) {
        m_view->removeEventFilter(this);
        if (m_view->window()) {
            m_view->window()->removeEventFilter(this);
        }
    }
    m_view = view;
    if (m_view) {
        m_view->installEventFilter(this);
        // A child gets no Move event when its top-level window is dragged, so that window is
        // watched too.
        m_view->window()->installEventFilter(this);
    }
    reFresh();
}

void HighLevelSubWindow::reFresh()
{
    if (m_view) {
        setGeometry(QRect(m_view->mapToGlobal(QPoint(0, 0)), m_view->size()));
        raise();
    }
    update();
}

bool HighLevelSubWindow::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
        reFresh();
        break;
    case QEvent::Hide:
        if (watched == m_view) {
            hide();
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
