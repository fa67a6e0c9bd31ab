/*
 * Stacks a title bar and a content view without margins in a frameless window, and paints the
 * theme background behind them. The size grip is outside the layout, so resizeEvent moves it to
 * the bottom-right corner and it must be raised above the content.
 */
#include "Foundation/CocoaControl/Window/CustomTitleBarWindow.h"

#include "Foundation/CocoaControl/Window/CustomTitleBar.h"
#include "Foundation/ThemeKit/ThemeColor.h"

#include <QEvent>
#include <QPainter>
#include <QSizeGrip>
#include <QVBoxLayout>

CustomTitleBarWindow::CustomTitleBarWindow(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_titleBar = new CustomTitleBar(this);
    layout->addWidget(m_titleBar);
    m_contentView = new QWidget(this);
    layout->addWidget(m_contentView, 1);
    // Without a frame the window manager gives no resize border; the grip starts a system resize.
    m_sizeGrip = new QSizeGrip(this);
    m_sizeGrip->resize(12, 12);
}

void CustomTitleBarWindow::setContentView(QWidget* view)
{
    // The same view must be turned away here, because the code below deletes the current content.
    if (!view || view == m_contentView) {
        return;
    }
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    if (m_contentView) {
        layout->removeWidget(m_contentView);
        delete m_contentView.data();
    }
    m_contentView = view;
    view->setParent(this);
    layout->addWidget(view, 1);
    view->show();
    // The new content view is stacked above its siblings and would cover the grip.
    m_sizeGrip->raise();
}

void CustomTitleBarWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ThemeColor::windowBackgroundColor().color());
}

void CustomTitleBarWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_sizeGrip->move(width() - m_sizeGrip->width(), height() - m_sizeGrip->height());
    // A window whose minimum and maximum sizes are equal cannot be resized, so its grip is hidden.
    m_sizeGrip->setVisible(minimumSize() != maximumSize());
    m_sizeGrip->raise();
}

void CustomTitleBarWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowTitleChange) {
        // The bar reads windowTitle() only while painting, so a new title needs a repaint.
        m_titleBar->update();
    }
    QWidget::changeEvent(event);
}
