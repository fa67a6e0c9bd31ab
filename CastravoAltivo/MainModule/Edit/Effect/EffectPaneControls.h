#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

class MGCheckButton;
class MGHoverButton;
class QLabel;
class QLineEdit;
class QSlider;
class QWidget;

// Controls the edit window's panes share, each set up the one way the panes draw it. GUI thread.
namespace EffectPaneControls {

// A label in `commonTextColor`.
QLabel* label(QWidget* parent, const QString& text, const QRect& frame);
// A one-line path field the user reads but does not type into.
QLineEdit* pathField(QWidget* parent, const QRect& frame);
// The "..." button that opens a file choice (slices 182, 184, 186 of "MainSlice", draw mode 0).
MGHoverButton* chooseButton(QWidget* parent, const QRect& frame);
// An image-only button of "MainSlice" slices normal, hover, down and disabled (draw mode 0).
MGHoverButton* sliceButton(QWidget* parent, const QRect& frame, const QStringList& slices);
// "Apply to All", display type 1.
MGHoverButton* applyToAllButton(QWidget* parent, const QRect& frame);
// A check box (radio false) or radio button in `commonTextColor`.
MGCheckButton* checkButton(QWidget* parent, const QString& title, const QRect& frame, bool radio);
// A horizontal slider over [min, max] at `value`.
QSlider* slider(QWidget* parent, int min, int max, int value, const QRect& frame);
// The "Apply to All" question over `view`'s window, "OK" and "Cancel": true for "OK".
bool confirmApplyToAll(QWidget* view, const QString& question);
// A file choice for one existing file of `extensions` starting in `folder`, with the prompt
// `prompt`; empty when the user cancels.
QString chooseFile(QWidget* parent, const QString& folder, const QStringList& extensions, const QString& prompt);

} // namespace EffectPaneControls
