/*
 * Puts a QMSimpleHeaderView into the title bar of a titled window and passes colour and title
 * changes on to it. An untitled window keeps m_header null, which the later methods check.
 */
#include "MainModule/AppEntry/QMSimpleWindow.h"

#include "Foundation/CocoaAdditions/WindowAccessoryView.h"
#include "Foundation/CocoaControl/Window/CustomTitleBar.h"
#include "MainModule/AppEntry/QMSimpleHeaderView.h"

#include <QEvent>

QMSimpleWindow::QMSimpleWindow(bool titled, QWidget* parent) : CustomTitleBarWindow(parent)
{
    if (!titled) {
        titleBar()->hide();
        return;
    }
    const int height = WindowAccessoryView::defaultTitleBarHeight();
    m_header = new QMSimpleHeaderView;
    m_header->resize(width(), height);
    m_header->setBackgroundColor(ThemeColor::titleBarColor());
    WindowAccessoryView::addViewToTitleBarEX(this, m_header, 0, height);
}

void QMSimpleWindow::setTitleBarColor(const ThemeColor& color)
{
    if (m_header) {
        m_header->setBackgroundColor(color);
    }
}

void QMSimpleWindow::changeEvent(QEvent* event)
{
    CustomTitleBarWindow::changeEvent(event);
    // The header reads the title only while it paints, so a new title needs this repaint to show.
    if (event->type() == QEvent::WindowTitleChange && m_header) {
        m_header->update();
    }
}
