/*
 * Builds the converter window on the stack, so its destructor, which cancels this window's running
 * batch, finishes before the return.
 */
#include "MainModule/ToolBox/ImageConverter/ImageConverterOpener.h"

#include "Foundation/CocoaAdditions/ApplicationAppMainWindow.h"
#include "MainModule/ToolBox/ImageConverter/ImageConverterWndCtrl.h"

void openImageConverter(const QVariantMap& /*userInfo*/, QObject* /*requester*/)
{
    ImageConverterWndCtrl window(ApplicationAppMainWindow::applicationMainWindow());
    window.runModal();
}
