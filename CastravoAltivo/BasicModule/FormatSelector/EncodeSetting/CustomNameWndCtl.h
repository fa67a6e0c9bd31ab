#pragma once

#include <QObject>

#include <memory>

class MGHoverButton;
class QDialog;
class QLabel;
class QLineEdit;

// Asks for the name of a custom format. No path of the application opens it (the settings
// window's title field takes the name). GUI thread.
class CustomNameWndCtl : public QObject {
    Q_OBJECT
public:
    CustomNameWndCtl();
    ~CustomNameWndCtl() override;

    QDialog* window() const { return m_window.get(); }
    QLineEdit* txtEncSaveName() const { return m_txtEncSaveName; }
    QLabel* lblCustomCaption() const { return m_lblCustomCaption; }
    MGHoverButton* btnOK() const { return m_btnOK; }
    MGHoverButton* btnCancel() const { return m_btnCancel; }

    // Empties the name and runs the window: 1 after "OK", 0 after "Cancel" or closing.
    int runModal();
    QString customName() const;

    // "OK" closes only with a name; "Cancel" always.
    void clickBtnOK();
    void clickBtCancel();

private:
    std::unique_ptr<QDialog> m_window;
    QLineEdit* m_txtEncSaveName = nullptr;
    QLabel* m_lblCustomCaption = nullptr;
    MGHoverButton* m_btnOK = nullptr;
    MGHoverButton* m_btnCancel = nullptr;
};
