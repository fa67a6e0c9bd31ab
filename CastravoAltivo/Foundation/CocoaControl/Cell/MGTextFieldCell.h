#pragma once

#include "Foundation/CocoaControl/Cell/InsertionTextFieldCell.h"

#include <cstdint>

// 1: the themed look (background "Slice-picture-613_" of "MainSlice", text in commonTextColor,
// whatever names are stored); any other value uses the stored names and the cell's text colour.
enum MGTextFieldCellStyle : uint64_t { MGTextFieldCellStyleCustom = 0, MGTextFieldCellStyleThemed = 1 };

// A text field cell whose background is a slice, drawn stretched (mode 0), in three parts (1) or
// in nine parts (any other value); no bezel or border.
class MGTextFieldCell : public InsertionTextFieldCell {
public:
    static inline const QString kThemedSliceName = QStringLiteral("Slice-picture-613_");
    static inline const QString kThemedSheetName = QStringLiteral("MainSlice");

    MGTextFieldCell();
    std::unique_ptr<TextFieldCell> clone() const override;

    uint64_t style() const { return m_style; }
    void setStyle(uint64_t style) { m_style = style; }
    uint64_t styleLink() const { return style(); }
    void setStyleLink(uint64_t style) { setStyle(style); }
    int64_t drawMode() const { return m_drawMode; }
    void setDrawMode(int64_t mode) { m_drawMode = mode; }
    // The sheet and background slice: the themed ones in style 1, the stored ones otherwise.
    QString imageName() const;
    void setImageName(const QString& name) { m_imageName = name; }
    QString normalBGImageSliceName() const;
    void setNormalBGImageSliceName(const QString& name) { m_normalBGImageSliceName = name; }

    QColor resolvedTextColor() const override;
    bool drawsBackground() const override { return false; }
    std::optional<QColor> highlightColorWithFrame(const QRectF& frame) const override;

    void drawWithFrame(QPainter& painter, const QRectF& frame) override;
    void drawBackgroundWithFrame(QPainter& painter, const QRectF& frame) const;
    // Nothing when either name is empty; else the slice by the draw mode over the frame.
    void drawBackgroundWithSliceName(QPainter& painter, const QString& sliceName, const QString& imageName,
                                     const QRectF& frame) const;
    // The same rule for any cell with its own mode (the search cell's).
    static void drawSlice(QPainter& painter, const QString& sliceName, const QString& imageName, const QRectF& frame,
                          int64_t drawMode, bool flip);

private:
    uint64_t m_style = MGTextFieldCellStyleThemed;
    int64_t m_drawMode = 2;
    QString m_imageName;
    QString m_normalBGImageSliceName;
};
