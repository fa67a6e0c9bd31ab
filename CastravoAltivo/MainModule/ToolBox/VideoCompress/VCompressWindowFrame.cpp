/*
 * Gives a dialog its fixed size, title and background, and splits it into a content box above a
 * bottom bar. The caller gets both boxes to fill, while the dialog owns them as their Qt parent.
 */
#include "MainModule/ToolBox/VideoCompress/VCompressWindowFrame.h"

#include "Foundation/CocoaAdditions/WindowCommon.h"
#include "Foundation/CocoaControl/View/BackgroundView.h"
#include "Foundation/ThemeKit/ThemeColor.h"

#include <QDialog>

VCompressWindowFrame buildVCompressWindowFrame(QDialog* window, const QString& title, int width, int contentHeight,
                                               int bottomHeight)
{
    // The size is set first because the background takes its geometry from window->rect().
    window->setFixedSize(width, contentHeight + bottomHeight);
    window->setWindowTitle(title);
    WindowCommon::zoomButtonHidden(window, true);
    WindowCommon::miniButtonHidden(window, true);
    // Created before the two boxes, so that they are stacked above it.
    auto* background = new BackgroundView(window);
    background->setGeometry(window->rect());
    background->setBackgroundColor(ThemeColor::videoCompressWndBGColor());

    VCompressWindowFrame frame;
    frame.contentBox = new QWidget(window);
    frame.contentBox->setObjectName(QStringLiteral("contentBox"));
    frame.contentBox->setGeometry(0, 0, width, contentHeight);
    frame.bottomBox = new BackgroundView(window);
    frame.bottomBox->setGeometry(0, contentHeight, width, bottomHeight);
    frame.bottomBox->setBackgroundColor(ThemeColor::videoCompressBottomBarColor());
    return frame;
}
