#pragma once

class QWidget;

// Enabling a group box's controls together. GUI thread.
namespace GroupControls {

// Enables or disables every control (button, text field, label, pop-up, slider, spin box) that
// is a direct child of `box`; controls inside nested views keep their state.
void setGroupControlsEabled(QWidget* box, bool enabled);

} // namespace GroupControls
