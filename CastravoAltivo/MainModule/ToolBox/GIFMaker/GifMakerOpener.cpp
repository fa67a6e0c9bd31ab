/*
 * Runs the GIF maker from a stack object, so dispose must follow the modal run; without a main
 * window the rectangle is empty.
 */
#include "MainModule/ToolBox/GIFMaker/GifMakerOpener.h"

#include "Foundation/CocoaAdditions/ApplicationAppMainWindow.h"
#include "MainModule/ToolBox/GIFMaker/VazIzuveWindowCtrl.h"

void openGifMaker(const QVariantMap& /*userInfo*/, QObject* /*requester*/)
{
    QWidget* main = ApplicationAppMainWindow::applicationMainWindow();
    VazIzuveWindowCtrl window(main);
    window.runModalWithRect(main ? main->frameGeometry() : QRect());
    window.dispose();
}
