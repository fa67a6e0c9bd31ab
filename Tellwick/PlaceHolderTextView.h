#pragma once

#include "TellwickExport.h"

#include <QTextEdit>

// A text view that shows its placeholder as grey, read-only text while empty: a click or focus
// empties it for typing, leaving it empty brings the placeholder back.
class TELLWICK_EXPORT PlaceHolderTextView : public QTextEdit {
    Q_OBJECT
public:
    explicit PlaceHolderTextView(QWidget* parent = nullptr);

    QString placeHolderStr() const { return m_placeHolderStr; }
    void setPlaceHolderStr(const QString& placeholder);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void prepareForTyping();
    void resign();
    void setTextColor(const QColor& color);

    QString m_placeHolderStr;
};
