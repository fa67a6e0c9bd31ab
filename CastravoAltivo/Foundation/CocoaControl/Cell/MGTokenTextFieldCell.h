#pragma once

#include "Foundation/CocoaControl/Cell/MGTextFieldCell.h"

#include <QStringList>

#include <memory>

// A token field cell: the value's tokens (separated by ",") drawn as rounded tokens over the
// background of an inner MGTextFieldCell. The background properties live in the inner cell; a
// cell made without one draws no background and its background setters do nothing.
class MGTokenTextFieldCell : public TextFieldCell {
public:
    // With `withBackgroundCell` false there is no inner cell.
    explicit MGTokenTextFieldCell(bool withBackgroundCell = true);
    MGTokenTextFieldCell(const MGTokenTextFieldCell& other);
    MGTokenTextFieldCell& operator=(const MGTokenTextFieldCell& other);
    std::unique_ptr<TextFieldCell> clone() const override;

    MGTextFieldCell* backgroundCell() const { return m_backgroundCell.get(); }

    uint64_t style() const;
    void setStyle(uint64_t style);
    uint64_t styleLink() const { return style(); }
    void setStyleLink(uint64_t style) { setStyle(style); }
    int64_t drawMode() const;
    void setDrawMode(int64_t mode);
    QString imageName() const;
    void setImageName(const QString& name);
    QString normalBGImageSliceName() const;
    void setNormalBGImageSliceName(const QString& name);

    QStringList tokens() const;
    // Where each token is drawn in a frame, in order.
    QList<QRectF> tokenRectsForFrame(const QRectF& frame) const;

    bool drawsBackground() const override;
    QColor resolvedTextColor() const override;
    void drawWithFrame(QPainter& painter, const QRectF& frame) override;
    void drawInteriorWithFrame(QPainter& painter, const QRectF& frame) override;
    void setUpFieldEditorAttributes(FieldEditor& editor) const override;

private:
    std::unique_ptr<MGTextFieldCell> m_backgroundCell;
};
