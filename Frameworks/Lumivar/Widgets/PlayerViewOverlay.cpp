/*
 * Lays one widget over another as its topmost child; setParent hides a widget, so its visibility
 * is read before and restored after.
 */
#include "Lumivar/Widgets/PlayerViewOverlay.h"

#include <QWidget>

namespace PlayerViewOverlay {

void addSubview(QWidget* view, QWidget* subview, bool /*useOpenGL*/, bool needTrack, bool display)
{
    if (!view || !subview) {
        return;
    }
    const bool visible = subview->isVisible();
    subview->setParent(view);
    subview->setMouseTracking(needTrack);
    subview->raise();
    subview->setVisible(display || visible);
}

} // namespace PlayerViewOverlay
