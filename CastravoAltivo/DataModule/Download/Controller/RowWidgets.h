#pragma once

#include <QColor>
#include <QRect>

class MGHoverButton;
class QFrame;
class QLabel;
class QWidget;

// The small widget helpers the media-list rows and their hover bars share. GUI thread.
namespace RowWidgets {

// A centred image label.
QLabel* imageLabel(QWidget* parent, const QRect& frame);
// A plain-text label (names come from files and the web: never read as markup).
QLabel* textLabel(QWidget* parent, const QRect& frame, int pointSize = 12);
void setTextColour(QWidget* widget, const QColor& colour);
// Fills the frame's ground; a clear colour leaves it unfilled.
void fill(QFrame* frame, const QColor& colour);
// A hover button of one "MainSlice" image and its pressed form (normal, hover, pressed, disabled).
void setButtonImages(MGHoverButton* button, const char* normal, const char* pressed);

} // namespace RowWidgets
