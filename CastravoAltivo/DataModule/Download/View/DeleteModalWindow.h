#pragma once

#include <QObject>
#include <QPointer>

class QAbstractButton;
class QDialog;
class QLabel;

// An older delete confirmation window; nothing in the application makes one (the lists use
// DeleteModalWindowCtr). Its buttons do nothing. GUI thread.
class DeleteModalWindow : public QObject {
    Q_OBJECT
public:
    explicit DeleteModalWindow(QObject* parent = nullptr);
    ~DeleteModalWindow() override;

    QDialog* window() const { return m_window; }
    QLabel* lblTip() const { return m_lblTip; }
    void setLblTip(QLabel* label) { m_lblTip = label; }
    QAbstractButton* getCheckButton() const { return m_checkButton; }
    QAbstractButton* getCancelButton() const { return m_cancelButton; }
    QAbstractButton* getDeleteButton() const { return m_deleteButton; }

    void checKButton() {}
    void cancelButton() {}
    void deleteButtion() {}
    void tipMessage() {}

private:
    QPointer<QDialog> m_window;
    QLabel* m_lblTip = nullptr;
    QAbstractButton* m_checkButton = nullptr;
    QAbstractButton* m_cancelButton = nullptr;
    QAbstractButton* m_deleteButton = nullptr;
};
