/*
 * Leads the close box and the Escape key through one path. Without an onEscape hook reject() calls
 * close(), which brings closeEvent; that asks shouldClose, then runs onCloseBox or ends the run
 * with done().
 */
#include "Foundation/CocoaControl/Window/ModalRunDialog.h"

#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/ThemeKit/WidgetThemeColors.h"

#include <QCloseEvent>

ModalRunDialog::ModalRunDialog(int closeResult, QWidget* parent) : QDialog(parent), m_closeResult(closeResult) {}

void ModalRunDialog::setUpSmallWindow(const QString& objectName, const QString& title, const QSize& size)
{
    setObjectName(objectName);
    setWindowTitle(title);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setFixedSize(size);
    WidgetThemeColors::setBackgroundColor(this, ThemeColor::windowBackgroundColor());
}

void ModalRunDialog::reject()
{
    if (onEscape) {
        onEscape();
    } else {
        close();
    }
}

void ModalRunDialog::closeEvent(QCloseEvent* event)
{
    if (isVisible() && shouldClose && !shouldClose()) {
        event->ignore();
        return;
    }
    // QDialog::closeEvent is not called, as it would call reject() and so lead back to close().
    event->accept();
    // A window already hidden gets no hook and no second result.
    if (!isVisible()) {
        return;
    }
    if (onCloseBox) {
        onCloseBox();
    } else {
        done(m_closeResult);
    }
}

void ModalRunDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (onResize) {
        onResize();
    }
}
