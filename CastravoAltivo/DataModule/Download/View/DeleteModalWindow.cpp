/*
 * Builds a fixed-size dialog with a label, a check box and two buttons, and wires the clicks to
 * this object's handlers.
 */
#include "DataModule/Download/View/DeleteModalWindow.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

DeleteModalWindow::DeleteModalWindow(QObject* parent) : QObject(parent)
{
    // The dialog has no parent, so this object must delete it; the controls are its children and
    // go with it.
    m_window = new QDialog;
    m_window->setObjectName(QStringLiteral("modalWindow"));
    m_window->setFixedSize(400, 150);
    m_lblTip = new QLabel(m_window);
    m_lblTip->setTextFormat(Qt::PlainText);
    m_lblTip->setGeometry(20, 20, 360, 40);
    m_checkButton = new QCheckBox(m_window);
    m_checkButton->setGeometry(20, 70, 200, 20);
    m_cancelButton = new QPushButton(m_window);
    m_cancelButton->setGeometry(190, 106, 90, 26);
    m_deleteButton = new QPushButton(m_window);
    m_deleteButton->setGeometry(290, 106, 90, 26);
    connect(m_checkButton, &QAbstractButton::clicked, this, &DeleteModalWindow::checKButton);
    connect(m_cancelButton, &QAbstractButton::clicked, this, &DeleteModalWindow::cancelButton);
    connect(m_deleteButton, &QAbstractButton::clicked, this, &DeleteModalWindow::deleteButtion);
}

DeleteModalWindow::~DeleteModalWindow()
{
    // The QPointer is null if the dialog was already destroyed, and deleting null does nothing.
    delete m_window.data();
}
