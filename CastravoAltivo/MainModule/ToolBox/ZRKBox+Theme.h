#pragma once

class ZRKBox;

// Theme steps for themed boxes. GUI thread.
namespace ZRKBoxTheme {

// Gives every static caption directly inside the box (labels, read-only line edits) the
// `color_B1B1B1` text colour.
void applyLabelColor(ZRKBox* box);

} // namespace ZRKBoxTheme
