#pragma once

#include <QRect>

class MGHoverButton;
class QLineEdit;
class QWidget;

// The path field and its choose button as the windows that pick a file or folder draw them.
// GUI thread.
namespace PathChoiceControls {

// A one-line field in `commonTextColor` on `textfieldBGColor`.
QLineEdit* pathField(QWidget* parent, const QRect& frame);
// A button drawn from "MainSlice" slices 182, 184 and 186 (normal, hover, pressed), draw mode 0.
MGHoverButton* chooseButton(QWidget* parent, const QRect& frame);

} // namespace PathChoiceControls
