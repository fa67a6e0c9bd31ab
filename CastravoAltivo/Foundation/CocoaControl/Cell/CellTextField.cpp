/*
 * Shows a text cell as a widget and lends it a line editor while the text is edited. The text
 * lives in the cell: beginEditing copies it into a FieldEditor, and endEditing copies it back and
 * emits the result. A non-null m_editor means an edit is running, and both methods test it first,
 * so repeated calls do nothing.
 */
#include "Foundation/CocoaControl/Cell/CellTextField.h"

#include "Foundation/CocoaControl/Cell/FieldEditor.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

CellTextField::CellTextField(std::unique_ptr<TextFieldCell> cell, QWidget* parent)
    : QWidget(parent), m_cell(cell ? std::move(cell) : std::make_unique<TextFieldCell>())
{
    // The cell has no parent to inherit the state from, so it is copied here and again in
    // changeEvent.
    m_cell->setEnabled(isEnabled());
}

CellTextField::~CellTextField() = default;

void CellTextField::setStringValue(const QString& value)
{
    m_cell->setStringValue(value);
    if (m_editor) {
        m_editor->setText(value);
    }
    updateGeometry();
    update();
}

QSize CellTextField::sizeHint() const
{
    // The cell is measured with ample room, then rounded up so that fractions are not cut off: a
    // height of 14.2 becomes 15 and is then raised to the minimum of 20.
    const QSizeF size = m_cell->cellSizeForBounds(QRectF(0, 0, 1000, 1000));
    return QSize(qCeil(size.width()), std::max(qCeil(size.height()), 20));
}

void CellTextField::beginEditing()
{
    if (m_editor || !m_cell->isEditable() || !isEnabled()) {
        return;
    }
    m_editor = new FieldEditor(this);
    m_cell->setUpFieldEditorAttributes(*m_editor);
    m_editor->setText(m_cell->stringValue());
    m_cell->setEditingOrSelecting(true);
    m_editor->setGeometry(m_cell->editingFrameForBounds(QRectF(rect())).toAlignedRect());
    connect(m_editor, &QLineEdit::editingFinished, this, &CellTextField::endEditing);
    m_editor->show();
    m_editor->setFocus(Qt::MouseFocusReason);
    update();
}

void CellTextField::endEditing()
{
    if (!m_editor) {
        return;
    }
    FieldEditor* editor = m_editor;
    // Cleared before hide(), because hiding a focused editor takes its focus and can emit
    // editingFinished again; the nested call then returns at the test above. The editor is deleted
    // later since this may run inside its own signal.
    m_editor = nullptr;
    m_cell->setStringValue(editor->text());
    m_cell->setEditingOrSelecting(false);
    editor->hide();
    editor->deleteLater();
    update();
    emit textDidEndEditing(m_cell->stringValue());
}

void CellTextField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_editor) {
        // The editor draws the text; the cell draws what lies under it.
        const QString value = m_cell->stringValue();
        const QString placeholder = m_cell->placeholderString();
        // Blanked on the cell directly: the widget's setStringValue would also overwrite what the
        // user has typed in the editor.
        m_cell->setStringValue(QString());
        m_cell->setPlaceholderString(QString());
        m_cell->drawWithFrame(painter, QRectF(rect()));
        m_cell->setStringValue(value);
        m_cell->setPlaceholderString(placeholder);
        return;
    }
    m_cell->drawWithFrame(painter, QRectF(rect()));
}

void CellTextField::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_cell->isEditable() && isEnabled()) {
        beginEditing();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void CellTextField::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_editor) {
        m_editor->setGeometry(m_cell->editingFrameForBounds(QRectF(rect())).toAlignedRect());
    }
}

void CellTextField::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        m_cell->setEnabled(isEnabled());
        update();
    }
    QWidget::changeEvent(event);
}
