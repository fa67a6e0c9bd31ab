#pragma once

#include <QDialog>

class MGCheckButton;
class MGHoverButton;
class QLabel;

// The reminder, once per disc start, that a commercial disc's content is for personal use only.
// Its "Don't show again" box is read by the caller after runModal. GUI thread.
class ComDVDWarningWndCtrl : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 460;
    static constexpr int kHeight = 190;

    explicit ComDVDWarningWndCtrl(QWidget* parent = nullptr);

    // Centres the notice on `parent` when there is one and runs it until OK or the close box.
    int runModal(QWidget* parent);
    void pressOK();

    QLabel* lblMsg() const { return m_lblMsg; }
    MGCheckButton* chkbDontShow() const { return m_chkbDontShow; }
    MGHoverButton* btnOK() const { return m_btnOK; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    QLabel* m_lblMsg = nullptr;
    MGCheckButton* m_chkbDontShow = nullptr;
    MGHoverButton* m_btnOK = nullptr;
};
