/*
 * Paints, measures and edits the items of a view with copies of one prototype cell. Each request
 * builds a fresh cell through cellForIndex, which fills in the item's text and lets an optional
 * callback adjust it, so nothing set for one item carries over to the next. Editing uses a
 * FieldEditor that is styled and placed by such a cell, while its text goes to and from the model
 * directly.
 */
#include "Foundation/CocoaControl/Cell/TextFieldCellDelegate.h"

#include "Foundation/CocoaControl/Cell/FieldEditor.h"

#include <QPainter>

// A null prototype is replaced by a plain cell, so cellForIndex can clone without a check.
TextFieldCellDelegate::TextFieldCellDelegate(std::unique_ptr<TextFieldCell> prototype, QObject* parent)
    : QStyledItemDelegate(parent), m_prototype(prototype ? std::move(prototype) : std::make_unique<TextFieldCell>())
{
}

TextFieldCellDelegate::~TextFieldCellDelegate() = default;

std::unique_ptr<TextFieldCell> TextFieldCellDelegate::cellForIndex(const QModelIndex& index) const
{
    std::unique_ptr<TextFieldCell> cell = m_prototype->clone();
    cell->setStringValue(index.data(Qt::DisplayRole).toString());
    // Runs after the display text is set, so the callback can replace the text as well as the
    // look.
    if (m_configure) {
        m_configure(*cell, index);
    }
    return cell;
}

void TextFieldCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    std::unique_ptr<TextFieldCell> cell = cellForIndex(index);
    painter->save();
    // The highlight lies under the cell, so a cell that draws its own background paints over it.
    if (option.state.testFlag(QStyle::State_Selected)) {
        if (const std::optional<QColor> highlight = cell->highlightColorWithFrame(QRectF(option.rect))) {
            painter->fillRect(option.rect, *highlight);
        }
    }
    cell->drawWithFrame(*painter, QRectF(option.rect));
    painter->restore();
}

QSize TextFieldCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QSizeF size = cellForIndex(index)->cellSizeForBounds(QRectF(option.rect));
    // The height does not go below that of the option's rectangle: text 17.2 high rounds up to 18,
    // but a rectangle 24 high gives 24.
    return QSize(qCeil(size.width()), std::max(qCeil(size.height()), option.rect.height()));
}

QWidget* TextFieldCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                             const QModelIndex& index) const
{
    Q_UNUSED(option);
    auto* editor = new FieldEditor(parent);
    // The cell is needed only for this call; the editor keeps the attributes after it is gone.
    cellForIndex(index)->setUpFieldEditorAttributes(*editor);
    return editor;
}

void TextFieldCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* field = qobject_cast<FieldEditor*>(editor)) {
        // Reads the edit role, not the display role that is painted, so a model can offer a
        // different text for editing. setModelData writes back to the same role.
        field->setText(index.data(Qt::EditRole).toString());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void TextFieldCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* field = qobject_cast<FieldEditor*>(editor)) {
        model->setData(index, field->text(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void TextFieldCellDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                 const QModelIndex& index) const
{
    std::unique_ptr<TextFieldCell> cell = cellForIndex(index);
    // Set before the frame is asked for, so that a cell whose editing frame depends on this state
    // gives the right one.
    cell->setEditingOrSelecting(true);
    editor->setGeometry(cell->editingFrameForBounds(QRectF(option.rect)).toAlignedRect());
}
