/*
 * Puts a tip view into a frameless window of its own that stays on top, and fades it in beside a
 * control. The window becomes the view's parent and deletes itself on close, taking the view
 * along, so a pointer from showMessage is valid only until then.
 */
#include "BasicModule/FormatSelector/EncodeSetting/FloatTipWindow.h"

#include "BasicModule/FormatSelector/EncodeSetting/FloatTipView.h"

#include <QPropertyAnimation>

FloatTipWindow::FloatTipWindow(FloatTipView* view)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_view(view)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    view->setParent(this);
    view->move(0, 0);
}

FloatTipWindow* FloatTipWindow::create(FloatTipView* view, const QRect& windowRect)
{
    if (!view) {
        return nullptr;
    }
    auto* window = new FloatTipWindow(view);
    window->setGeometry(windowRect);
    return window;
}

FloatTipWindow* FloatTipWindow::showMessage(const QString& message, QWidget* control,
                                            const QMap<QString, QString>& linkInfo)
{
    if (message.isNull() || !control) {
        return nullptr;
    }
    FloatTipView* view = FloatTipView::FloatTipViewWithMessage(message, linkInfo);
    const QPoint corner = control->mapToGlobal(QPoint(0, 0));
    // Centres the view on the control's right edge: a control 20 high at y 200 and a view 86 high
    // give a top of 200 + 10 - 43 = 167.
    const QRect frame(corner.x() + control->width(), corner.y() + control->height() / 2 - view->height() / 2,
                      view->width(), view->height());
    FloatTipWindow* window = create(view, frame);
    window->setWindowOpacity(0.0);
    window->show();
    window->raise();
    window->activateWindow();
    view->setFocus();
    // Parented to the window, so closing it mid-fade also ends the animation.
    auto* fade = new QPropertyAnimation(window, "windowOpacity", window);
    fade->setDuration(400);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    return window;
}
