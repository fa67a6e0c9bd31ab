/*
 * Paints a text cell over a background slice taken from an image sheet. The style decides the
 * names: the getters return the themed constants in style 1 and the stored names otherwise, and
 * drawing goes through those getters. All background drawing ends in the static drawSlice(), which
 * also serves cells that keep their own mode and sheet.
 */
#include "Foundation/CocoaControl/Cell/MGTextFieldCell.h"

#include "Groundel/SliceAssistant.h"
#include "Groundel/SlicesManager.h"

MGTextFieldCell::MGTextFieldCell() = default;

std::unique_ptr<TextFieldCell> MGTextFieldCell::clone() const
{
    return std::make_unique<MGTextFieldCell>(*this);
}

QString MGTextFieldCell::imageName() const
{
    // The setter still stores a name in the themed style, but it shows up here only once the style
    // is changed.
    return m_style == MGTextFieldCellStyleThemed ? kThemedSheetName : m_imageName;
}

QString MGTextFieldCell::normalBGImageSliceName() const
{
    return m_style == MGTextFieldCellStyleThemed ? kThemedSliceName : m_normalBGImageSliceName;
}

QColor MGTextFieldCell::resolvedTextColor() const
{
    if (m_style == MGTextFieldCellStyleThemed) {
        return ThemeColor::commonTextColor().color();
    }
    return InsertionTextFieldCell::resolvedTextColor();
}

std::optional<QColor> MGTextFieldCell::highlightColorWithFrame(const QRectF& frame) const
{
    Q_UNUSED(frame);
    return QColor(Qt::red);
}

void MGTextFieldCell::drawWithFrame(QPainter& painter, const QRectF& frame)
{
    // The background must come first, or it would cover the text.
    drawBackgroundWithFrame(painter, frame);
    drawInteriorWithFrame(painter, frame);
}

void MGTextFieldCell::drawBackgroundWithFrame(QPainter& painter, const QRectF& frame) const
{
    drawBackgroundWithSliceName(painter, normalBGImageSliceName(), imageName(), frame);
}

void MGTextFieldCell::drawBackgroundWithSliceName(QPainter& painter, const QString& sliceName, const QString& imageName,
                                                  const QRectF& frame) const
{
    drawSlice(painter, sliceName, imageName, frame, m_drawMode, true);
}

void MGTextFieldCell::drawSlice(QPainter& painter, const QString& sliceName, const QString& imageName,
                                const QRectF& frame, int64_t drawMode, bool flip)
{
    if (sliceName.isEmpty() || imageName.isEmpty()) {
        return;
    }
    // The slice is stretched over the whole frame, and `flip` has no effect in this mode. Save and
    // restore keep the changed opacity and composition mode from reaching the caller's later
    // drawing.
    if (drawMode == 0) {
        const QImage slice = SlicesManager::defaultManager().sliceNamed(sliceName, imageName);
        if (!slice.isNull()) {
            painter.save();
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter.setOpacity(1);
            painter.drawImage(frame, slice);
            painter.restore();
        }
    } else if (drawMode == 1) {
        SliceAssistant::draw3PartImage(painter, frame, sliceName, imageName, QPainter::CompositionMode_SourceOver, 1,
                                       flip);
    } else {
        // Every mode but 0 and 1 lands here, negative ones and the default of 2 included.
        SliceAssistant::draw9PartImage(painter, frame, sliceName, imageName, QPainter::CompositionMode_SourceOver, 1,
                                       flip);
    }
}
