#pragma once

class QWidget;

// Fonts of text fields. GUI thread.
namespace TextFieldFont {

// Gives the field the application's system font at `size` points.
void systemFontOfSize(QWidget* field, float size);

} // namespace TextFieldFont
