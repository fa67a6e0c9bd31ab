#pragma once

#include <QSize>
#include <QString>

class BackgroundView;
class MGHoverButton;
class MGProgressIndicator;
class QDialog;
class QLabel;
class QWidget;

// The parts of a small window-modal progress sheet: a frameless dialog on the table ground, a bar
// indicator across it 60 points down and a "Cancel"-style dialog button in the lower right. The
// dialog owns them all; the caller adds its labels (progressSheetLabel) and texts.
struct ProgressSheet {
    QDialog* window = nullptr;
    BackgroundView* background = nullptr;
    MGProgressIndicator* progress = nullptr;
    MGHoverButton* cancel = nullptr;
};

ProgressSheet makeProgressSheet(QSize size, const QString& objectName, const QString& cancelTitle);
// A message line in the common text colour, `y` points down and `height` high, across the sheet
// within its margins; `pixelSize` 0 keeps the default font.
QLabel* progressSheetLabel(QWidget* window, int y, int height, int pixelSize = 0);
