/*
 * Builds slice cursors and applies them to the widget that really receives the mouse, so a
 * mouse-transparent view can ask for a cursor.
 */
#include "TimelineCursors.h"

#include "Foundation/UIManager/UIManager.h"

#include <QPixmap>
#include <QWidget>

namespace TimelineCursors {

namespace {

// Climbs past mouse-transparent widgets; a widget without a parent is returned even if
// transparent, and null stays null.
template <class Widget> Widget* mouseOwner(Widget* view)
{
    while (view && view->testAttribute(Qt::WA_TransparentForMouseEvents) && view->parentWidget()) {
        view = view->parentWidget();
    }
    return view;
}

} // namespace

QCursor sliceCursor(const QString& slice)
{
    const QImage image = UIManager::sliceNamedInMain(slice);
    if (image.isNull()) {
        return QCursor(Qt::ArrowCursor);
    }
    // Integer halves: a 25 pixel wide image has its hot spot at x 12.
    const QPixmap pixmap = QPixmap::fromImage(image);
    return QCursor(pixmap, image.width() / 2, image.height() / 2);
}

void setCursor(QWidget* view, const QCursor& cursor)
{
    if (QWidget* owner = mouseOwner(view)) {
        owner->setCursor(cursor);
    }
}

QCursor cursorOver(const QWidget* view)
{
    const QWidget* owner = mouseOwner(view);
    return owner ? owner->cursor() : QCursor();
}

} // namespace TimelineCursors
