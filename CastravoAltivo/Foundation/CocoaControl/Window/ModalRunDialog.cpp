#include "Foundation/CocoaControl/Window/ModalRunDialog.h"

#include <QCloseEvent>

ModalRunDialog::ModalRunDialog(int closeResult, QWidget* parent) : QDialog(parent), m_closeResult(closeResult) {}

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
    event->accept();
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
