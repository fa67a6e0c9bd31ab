#pragma once

#include "TellwickExport.h"

#include <QLineEdit>
#include <QTimer>

// A one-line field whose insertion point is grey 177 whatever the text colour.
class TELLWICK_EXPORT TextFieldInsertionCell : public QLineEdit {
    Q_OBJECT
public:
    explicit TextFieldInsertionCell(QWidget* parent = nullptr);

    QColor insertionPointColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void restartBlink();

    QTimer m_blink;
    bool m_caretOn = false;
};
