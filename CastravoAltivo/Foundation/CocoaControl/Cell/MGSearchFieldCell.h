#pragma once

#include "Foundation/CocoaControl/Cell/MGTextFieldCell.h"

#include <QImage>

#include <memory>

// The themed search field: a magnifier at the left, the text (or the "Search" placeholder) in the
// middle, a clear button at the right while there is text, all over the background of an inner
// MGTextFieldCell. Images come from "MainSlice"; the alternates show while a button is hovered or
// pressed.
class MGSearchFieldCell : public TextFieldCell {
public:
    static constexpr qreal kButtonAreaWidth = 22;

    // Set up as the interface files load it: no drawn background, sheet "MainSlice", mode 1,
    // themed images and colours.
    MGSearchFieldCell();
    MGSearchFieldCell(const MGSearchFieldCell& other);
    MGSearchFieldCell& operator=(const MGSearchFieldCell& other);
    std::unique_ptr<TextFieldCell> clone() const override;

    MGTextFieldCell* backgroundCell() const { return m_backgroundCell.get(); }

    QString imageName() const { return m_imageName; }
    void setImageName(const QString& name) { m_imageName = name; }
    QString normalSliceName() const { return m_normalSliceName; }
    void setNormalSliceName(const QString& name) { m_normalSliceName = name; }
    QString highlightSliceName() const { return m_highlightSliceName; }
    void setHighlightSliceName(const QString& name) { m_highlightSliceName = name; }
    int64_t drawMode() const { return m_drawMode; }
    void setDrawMode(int64_t mode) { m_drawMode = mode; }

    QImage searchButtonImage() const { return m_searchImage; }
    QImage searchButtonAlternateImage() const { return m_searchAlternateImage; }
    QImage cancelButtonImage() const { return m_cancelImage; }
    QImage cancelButtonAlternateImage() const { return m_cancelAlternateImage; }
    bool isSearchButtonHighlighted() const { return m_searchHighlighted; }
    void setSearchButtonHighlighted(bool highlighted) { m_searchHighlighted = highlighted; }
    bool isCancelButtonHighlighted() const { return m_cancelHighlighted; }
    void setCancelButtonHighlighted(bool highlighted) { m_cancelHighlighted = highlighted; }

    // Re-reads the images and colours of the current theme.
    void theme();

    QRectF searchButtonRectForBounds(const QRectF& bounds) const;
    QRectF cancelButtonRectForBounds(const QRectF& bounds) const;
    // The text area between the buttons, moved 5 points right and 8 points narrower.
    QRectF searchTextRectForBounds(const QRectF& bounds) const;
    QRectF drawingRectForBounds(const QRectF& bounds) const override;

    QColor resolvedTextColor() const override;
    void drawWithFrame(QPainter& painter, const QRectF& frame) override;
    void drawInteriorWithFrame(QPainter& painter, const QRectF& frame) override;
    // The slice by this cell's draw mode and sheet over the frame (not flipped).
    void drawWithSliceName(QPainter& painter, const QString& sliceName, const QRectF& frame) const;
    void setUpFieldEditorAttributes(FieldEditor& editor) const override;

private:
    std::unique_ptr<MGTextFieldCell> m_backgroundCell;
    QString m_imageName;
    QString m_normalSliceName;
    QString m_highlightSliceName;
    int64_t m_drawMode = 1;
    QImage m_searchImage;
    QImage m_searchAlternateImage;
    QImage m_cancelImage;
    QImage m_cancelAlternateImage;
    bool m_searchHighlighted = false;
    bool m_cancelHighlighted = false;
};
