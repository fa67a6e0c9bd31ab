#pragma once

#include <QDialog>

#include <functional>

// A dialog run with exec() whose close box and Escape key say how the run ends: by default the
// close box ends it with `closeResult` and Escape acts as the close box. Hooks replace either and
// hear of resizes. GUI thread.
class ModalRunDialog : public QDialog {
    Q_OBJECT
public:
    explicit ModalRunDialog(int closeResult = 0, QWidget* parent = nullptr);

    int closeResult() const { return m_closeResult; }
    void setCloseResult(int result) { m_closeResult = result; }

    // Asked first on the close box and Escape: false keeps the window open and the run going.
    std::function<bool()> shouldClose;
    // Called in place of ending the run with closeResult; the window closes either way.
    std::function<void()> onCloseBox;
    // Called in place of the close box on Escape.
    std::function<void()> onEscape;
    std::function<void()> onResize;

    void reject() override;

    // The small fixed-size windows of the pages: no zoom or minimise button, the theme's window
    // ground, the given name and title.
    void setUpSmallWindow(const QString& objectName, const QString& title, const QSize& size);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int m_closeResult;
};
