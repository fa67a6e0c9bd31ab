/*
 * Counts presses that follow one another closely in time and place, and hands only the first of a
 * run to the base button. A dropped press also marks its release to be swallowed, so the base is
 * not given a release whose press it missed.
 */
#include "DataModule/Download/View/PauseConverterButton.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyleHints>

PauseConverterButton::PauseConverterButton(QWidget* parent) : MGHoverButton(parent) {}

bool PauseConverterButton::countPress(const QPoint& at)
{
    const int distance = QApplication::styleHints()->mouseDoubleClickDistance();
    // Measured from the previous press, not the first: with a 400 ms interval, presses at 0, 300
    // and 600 ms count 1, 2, 3.
    const bool sameSequence = m_lastPress.isValid() && m_lastPress.elapsed() <= QApplication::doubleClickInterval() &&
                              (at - m_lastPressAt).manhattanLength() <= distance;
    m_clickCount = sameSequence ? m_clickCount + 1 : 1;
    m_lastPress.start();
    m_lastPressAt = at;
    return m_clickCount == 1;
}

void PauseConverterButton::mousePressEvent(QMouseEvent* event)
{
    m_dropping = !countPress(event->globalPosition().toPoint());
    if (m_dropping) {
        event->accept();
        return;
    }
    MGHoverButton::mousePressEvent(event);
}

void PauseConverterButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt's second press of a double click.
    countPress(event->globalPosition().toPoint());
    // Dropped whatever the count says; counting it still lets a third press continue the run.
    m_dropping = true;
    event->accept();
}

void PauseConverterButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dropping) {
        m_dropping = false;
        event->accept();
        return;
    }
    MGHoverButton::mouseReleaseEvent(event);
}
