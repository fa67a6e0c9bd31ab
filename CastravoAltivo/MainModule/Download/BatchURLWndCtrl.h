#pragma once

#include "Foundation/CocoaControl/Window/ModalRunDialog.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>

class MGHoverButton;

class QLabel;
class QPlainTextEdit;

// The batch link dialog of the download page: a text area, one link per line, that never wraps
// long links. Download is accepted as soon as one line, percent-escaped, looks like a link; the
// whole text goes back and the page sorts the lines out. Answers 1 after Download, 0 for the close
// box. Made for one showing. GUI thread.
class BatchURLWndCtrl : public QObject {
    Q_OBJECT
public:
    explicit BatchURLWndCtrl(QObject* parent = nullptr);
    ~BatchURLWndCtrl() override;

    // The text put into the area when shown; after an answer of 1 the area's whole text.
    QString batchURLText() const { return m_batchURLText; }
    void setBatchURLText(const QString& text) { m_batchURLText = text; }

    // Centres the window, fills the area and runs the window modally.
    int32_t showModal();

    void clickDownload();
    void textDidChange();

    // The example address that completes the invalid-link sign.
    static QString invalidURLText();

    ModalRunDialog* window() const { return m_window; }
    QPlainTextEdit* txtBatchURL() const { return m_txtBatchURL; }
    MGHoverButton* btnDownload() const { return m_btnDownload; }
    QLabel* lblInvalidURL() const { return m_lblInvalidURL; }
    QLabel* lblCopyUrl() const { return m_lblCopyUrl; }

private:
    QPointer<ModalRunDialog> m_window;
    QPlainTextEdit* m_txtBatchURL = nullptr;
    MGHoverButton* m_btnDownload = nullptr;
    QLabel* m_lblInvalidURL = nullptr;
    QLabel* m_lblCopyUrl = nullptr;
    QString m_batchURLText;
};
