#pragma once

#include <QImage>
#include <QList>
#include <QPainter>
#include <QPair>
#include <QRectF>
#include <QString>
#include <QVariant>

#include <cstdint>

// The image's size in points: its pixels over its device pixel ratio.
QSizeF imagePointSize(const QImage& image);

// Three images drawn as one over `rect` (top-left coordinates): the head and the tail at their own
// width (height when `vertical`, head at the top), the body stretched between them; every part
// spans the rectangle's other side. Nothing is drawn unless all three images are there.
void drawThreePartImage(QPainter& painter, const QRectF& rect, const QImage& head, const QImage& body,
                        const QImage& tail, bool vertical);

// A pop-up bezel: the own left, middle and right images drawn as one horizontal three-part image
// over the frame's x, y and width at the left image's height; the fallback set when one of the
// own images is missing; nothing when the fallback set is incomplete too. Answers the left image
// used (null when nothing was drawn).
QImage drawThreePartBezel(QPainter& painter, const QRectF& frame, const QImage& left, const QImage& middle,
                          const QImage& right, const QImage& fallbackLeft, const QImage& fallbackMiddle,
                          const QImage& fallbackRight);

// Draws `image` across the view as three parts (caps of about half the image each side, the
// middle stretched), touching only what the visible rectangle needs: the caps are drawn whole
// when they meet it, the middle only where it does. `horizontal` false stacks the parts from the
// bottom up. Rectangles are in the view's own (top-left) coordinates. A null image draws nothing.
void drawImage3PartInVisibleRectOfViewBounds(QPainter& painter, const QImage& image, bool horizontal,
                                             const QRectF& visibleRect, const QRectF& viewBounds);
// The same in nine parts: the eight border pieces always whole, the centre clipped.
void drawImage9PartInVisibleRectOfViewBounds(QPainter& painter, const QImage& image, const QRectF& visibleRect,
                                             const QRectF& viewBounds);

// True when the value is a string naming an existing folder.
bool FolderExist(const QVariant& object);
// True when the value is a string naming an existing item that is not a folder.
bool FileExist(const QVariant& object);
bool ItemWritable(const QString& path);
bool ItemReadable(const QString& path);

// "HH:MM:SS:FF" time code of a duration in milliseconds. `fps` 0 means 25; other rates are held
// to 1..1000 and negative durations count as 0, so no field divides by zero or goes negative.
QString timeFormatEx(int64_t milliseconds, int32_t fps);

// Draws three images across `rect` as one horizontal strip: the left and right caps at their own
// widths, the middle stretched between them; every piece spans the full height. Null pieces count
// as zero wide.
void drawThreePartImage(QPainter& painter, const QRectF& rect, const QImage& left, const QImage& middle,
                        const QImage& right);

// Pieces of an image drawing: each source rectangle (in image points) stretched into its
// destination.
using ImagePieces = QList<QPair<QRectF, QRectF>>;
// Draws the pieces of `image`; pieces with an empty source or destination are skipped.
void drawImagePieces(QPainter& painter, const QImage& image, const ImagePieces& pieces);
