#pragma once

class QWidget;

// Sizing of controls to their content (sizeHint). Widget geometry in the parent's coordinates.
// GUI thread only.
namespace ViewAdaptFrame {

// Alignment values of frameToFitWithAlign: which edge stays where it was.
enum : int { AlignLeftEdge = 0, AlignRightEdge = 1, AlignCentre = 2 };

// With `noLessThanOriginalPadding` the width stays unless the padding exceeds half the room the
// content leaves, then it becomes content width + 2 * padding, and the height stays; without it
// the size becomes the content's. Alignment 1 keeps the right edge, 2 the centre, others the left.
void frameToFitWithAlign(QWidget* view, int alignment, double padding, bool noLessThanOriginalPadding = true);
void moveHorizontally(QWidget* view, int dx);
void moveToX(QWidget* view, int x);
// Moves the view so that its right edge lies at x.
void setMaxX(QWidget* view, int x);

} // namespace ViewAdaptFrame
