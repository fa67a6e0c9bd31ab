/*
 * Sets up the editor as the base cell does, then adds the insertion-point colour, read from the
 * theme at that moment.
 */
#include "Foundation/CocoaControl/Cell/InsertionTextFieldCell.h"

#include "Foundation/CocoaControl/Cell/FieldEditor.h"

std::unique_ptr<TextFieldCell> InsertionTextFieldCell::clone() const
{
    return std::make_unique<InsertionTextFieldCell>(*this);
}

void InsertionTextFieldCell::setUpFieldEditorAttributes(FieldEditor& editor) const
{
    VerticalCenteredTextFieldCell::setUpFieldEditorAttributes(editor);
    editor.setInsertionPointColor(ThemeColor::commonTextColor().color());
}
