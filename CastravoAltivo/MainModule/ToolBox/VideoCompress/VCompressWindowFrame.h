#pragma once

#include <QString>

class BackgroundView;
class QDialog;
class QWidget;

// The frame both compression windows share: a fixed size, the title, no zoom or minimise button,
// the compressor's ground, an empty content box along the top and the bottom bar below it.
struct VCompressWindowFrame {
    QWidget* contentBox = nullptr;
    BackgroundView* bottomBox = nullptr;
};

VCompressWindowFrame buildVCompressWindowFrame(QDialog* window, const QString& title, int width, int contentHeight,
                                               int bottomHeight);
