#pragma once

#include "Foundation/CocoaControl/Cell/FieldEditor.h"
#include "Foundation/CocoaControl/Cell/TextFieldCell.h"

#include <QPointer>
#include <QWidget>

#include <memory>

// A text field drawn by a text cell. When the cell is editable a click opens a field editor over
// the cell's editing frame; the edit ends on Return or focus loss, storing the text back. GUI
// thread.
class CellTextField : public QWidget {
    Q_OBJECT
public:
    // A plain TextFieldCell for a null cell.
    explicit CellTextField(std::unique_ptr<TextFieldCell> cell, QWidget* parent = nullptr);
    ~CellTextField() override;

    TextFieldCell* cell() const { return m_cell.get(); }
    template <typename Cell> Cell* cellAs() const { return dynamic_cast<Cell*>(m_cell.get()); }

    QString stringValue() const { return m_cell->stringValue(); }
    void setStringValue(const QString& value);
    // The open editor, or null.
    FieldEditor* currentEditor() const { return m_editor; }
    void beginEditing();
    void endEditing();

    QSize sizeHint() const override;

signals:
    void textDidEndEditing(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<TextFieldCell> m_cell;
    QPointer<FieldEditor> m_editor;
};
