#pragma once

#include <QCursor>
#include <QString>

class QWidget;

// The timeline's cursors: slices of "MainSlice" with the hot spot at their centre.
namespace TimelineCursors {

inline const QString kDragMove = QStringLiteral("timeline-dragmove_");
inline const QString kLeftTrim = QStringLiteral("timeline-lefttrim_");
inline const QString kRightTrim = QStringLiteral("timeline-right_");
inline const QString kDisableTrim = QStringLiteral("timeline-disabletrim_");

// The slice as a cursor; the arrow when the sheet lacks it.
QCursor sliceCursor(const QString& slice);
// Shows `cursor` over the nearest of `view` and its ancestors that takes the mouse itself (the
// track and clip views leave the mouse to the timeline view).
void setCursor(QWidget* view, const QCursor& cursor);
// The cursor that is shown over `view` (see setCursor).
QCursor cursorOver(const QWidget* view);

} // namespace TimelineCursors
