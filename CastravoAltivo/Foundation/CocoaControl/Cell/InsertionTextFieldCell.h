#pragma once

#include "Foundation/CocoaControl/Cell/VerticalCenteredTextFieldCell.h"

// A vertically centred text cell whose editor draws its insertion point in the theme's text colour.
class InsertionTextFieldCell : public VerticalCenteredTextFieldCell {
public:
    std::unique_ptr<TextFieldCell> clone() const override;
    void setUpFieldEditorAttributes(FieldEditor& editor) const override;
};
