#pragma once

#include "Foundation/CocoaControl/Cell/TextFieldCell.h"

#include <QStyledItemDelegate>

#include <functional>
#include <memory>

// Draws the items of a view with a text cell: before each drawing a copy of the prototype cell is
// given the item's data (by default its display text; `setConfigure` for more, such as an image
// or a progress), and edits go through the cell's field editor at its editing frame. GUI thread.
class TextFieldCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using Configure = std::function<void(TextFieldCell& cell, const QModelIndex& index)>;

    explicit TextFieldCellDelegate(std::unique_ptr<TextFieldCell> prototype, QObject* parent = nullptr);
    ~TextFieldCellDelegate() override;

    TextFieldCell* prototype() const { return m_prototype.get(); }
    void setConfigure(Configure configure) { m_configure = std::move(configure); }

    // The prototype's copy, set up for the item.
    std::unique_ptr<TextFieldCell> cellForIndex(const QModelIndex& index) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

private:
    std::unique_ptr<TextFieldCell> m_prototype;
    Configure m_configure;
};
