#pragma once

#include "Foundation/CocoaControl/Window/ModalRunDialog.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>

class MGHoverButton;

class QLabel;
class QLineEdit;
class QWidget;

// The one-link paste dialog of the download page. Download is accepted when the field's text, as
// typed, looks like a link; otherwise the invalid-link tip shows and stays until the window goes.
// Answers 1 after Download, 0 for the close box. Made for one showing. GUI thread.
class PasteURLWndCtrl : public QObject {
    Q_OBJECT
public:
    explicit PasteURLWndCtrl(QObject* parent = nullptr);
    ~PasteURLWndCtrl() override;

    // Centres the window, selects the field's text and runs the window modally.
    int32_t showModal();
    QString getURL() const;

    void clickDownload();

    ModalRunDialog* window() const { return m_window; }
    QLineEdit* txtURL() const { return m_txtURL; }
    // The tip shown after a refused Download; it holds lblInvalidURL.
    QWidget* txtTip() const { return m_txtTip; }
    QLabel* lblInvalidURL() const { return m_lblInvalidURL; }
    QLabel* lblCopyURL() const { return m_lblCopyURL; }
    MGHoverButton* btnDownload() const { return m_btnDownload; }

private:
    QPointer<ModalRunDialog> m_window;
    QLabel* m_lblCopyURL = nullptr;
    QLineEdit* m_txtURL = nullptr;
    QWidget* m_txtTip = nullptr;
    QLabel* m_lblInvalidURL = nullptr;
    MGHoverButton* m_btnDownload = nullptr;
};
