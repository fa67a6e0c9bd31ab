#pragma once

#include "Foundation/ThemeKit/ThemeColor.h"

#include <QRect>
#include <QString>

class QImage;
class QLabel;
class QWidget;

// The text pieces the connection pages are built from. GUI thread.
namespace ConnectPageStyle {

// The English text translated in the "DeviceConnect" context.
QString tr(const char* text);
// A label of that text in the system font of `pointSize` points, placed at `frame`, word-wrapped.
QLabel* makeLabel(QWidget* parent, const QString& text, int pointSize, bool bold, const QRect& frame);
void setTextColor(QLabel* label, const ThemeColor& color);
// A centred picture label at `frame`; setPicture shrinks a larger image into it (keeping its aspect).
QLabel* makePicture(QWidget* parent, const QRect& frame);
void setPicture(QLabel* label, const QImage& image);

} // namespace ConnectPageStyle
