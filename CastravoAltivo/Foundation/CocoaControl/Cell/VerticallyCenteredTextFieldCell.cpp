/*
 * Places the field editor on the vertical centre of the text and colours its insertion point. The
 * editing frame comes from measuring the current attributed value inside the given bounds, so it
 * follows the text and its font.
 */
#include "Foundation/CocoaControl/Cell/VerticallyCenteredTextFieldCell.h"

#include "Foundation/CocoaControl/Cell/FieldEditor.h"

#include <QFontMetricsF>

#include <cmath>

std::unique_ptr<TextFieldCell> VerticallyCenteredTextFieldCell::clone() const
{
    return std::make_unique<VerticallyCenteredTextFieldCell>(*this);
}

QRectF VerticallyCenteredTextFieldCell::adjustedFrameToVerticallyCenterText(const QRectF& frame) const
{
    const AttributedString value = attributedStringValue();
    const qreal textHeight = value.isEmpty() ? 0 : value.sizeForWidth(frame.width(), frame.height()).height();
    // A frame 30 high with text 17 high gives floor(6.5) = 6, leaving 18; text taller than the
    // frame gives a negative offset, which enlarges the frame.
    const int offset = int(std::floor((frame.height() - textHeight) / 2));
    qreal leading = 0;
    if (!value.isEmpty()) {
        // Index 0 needs a non-empty value; its font stands for the whole text.
        const QFontMetricsF metrics(value.fontAtIndex(0));
        const qreal drawnHeight = value.sizeForWidth(frame.width(), frame.height()).height();
        leading = (drawnHeight - (metrics.ascent() + std::fabs(metrics.descent()))) / 2;
    }
    return frame.adjusted(0, offset, 0, -offset).translated(0, -leading);
}

QRectF VerticallyCenteredTextFieldCell::editingFrameForBounds(const QRectF& bounds) const
{
    return adjustedFrameToVerticallyCenterText(bounds);
}

void VerticallyCenteredTextFieldCell::setUpFieldEditorAttributes(FieldEditor& editor) const
{
    // The base setup runs first, so this colour is the last one set.
    TextFieldCell::setUpFieldEditorAttributes(editor);
    editor.setInsertionPointColor(m_insertionPointColor);
}
