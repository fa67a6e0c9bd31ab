#pragma once

class QLabel;
class QWidget;

namespace GifMakerLabel {

// A plain-text label of the GIF maker in `commonTextColor` (file names are never read as markup).
QLabel* textLabel(QWidget* parent, int pixelSize, bool bold = false);

} // namespace GifMakerLabel
