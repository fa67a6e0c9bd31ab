#include "ToolboxPage.h"

#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "GalleryDrawing.h"
#include "MainModule/ToolBox/Hub/ToolBoxViewCtrl.h"
#include "MainModule/ToolBox/NSWindowEx.h"
#include "MainModule/ToolBox/ToolBoxItemView.h"
#include "MainModule/ToolBox/VRConverter/VRConverter.h"
#include "MainModule/ToolBox/VRConverter/VRConvertionViewCtrl.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace {

constexpr QSize kBodySize(1000, 606);

void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

QImage pagePicture(bool riskOn, int hovered, int pressed)
{
    ToolBoxViewCtrl hub({}, [riskOn] { return riskOn; });
    QWidget* page = hub.view();
    page->resize(kBodySize);
    hub.setup();
    page->show();
    QApplication::processEvents();
    if (ToolBoxItemView* tile = hovered >= 0 ? hub.toolboxItem(uint64_t(hovered)) : nullptr) {
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), tile->mapToGlobal(QPointF(10, 10)));
        QApplication::sendEvent(tile, &enter);
    }
    if (ToolBoxItemView* tile = pressed >= 0 ? hub.toolboxItem(uint64_t(pressed)) : nullptr) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), tile->mapToGlobal(QPointF(10, 10)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tile, &press);
    }
    QApplication::processEvents();
    const QImage picture = page->grab().toImage();
    page->hide();
    return picture;
}

} // namespace

bool renderToolboxPage(const QString& output)
{
    QCursor::setPos(0, 0);
    const QImage top =
        galleryRow({{QStringLiteral("Toolbox, remote switch off (tiles 0, 1 | 3, 4, 5)"), pagePicture(false, -1, -1)},
                    {QStringLiteral("Switch on (tiles 0, 1 | 4, 5)"), pagePicture(true, -1, -1)}});
    const QImage bottom = galleryRow({{QStringLiteral("\"VR Converter\" hovered"), pagePicture(false, 5, -1)},
                                      {QStringLiteral("\"Compress Video\" pressed"), pagePicture(false, -1, 4)}});
    return galleryStack({top, bottom}).save(output);
}

bool renderVRConverterPage(const QString& output)
{
    QCursor::setPos(0, 0);
    VRConverter host;
    NSWindowEx& window = *host.ensureWindow();
    VRConvertionViewCtrl* ctrl = host.viewCtrl();
    ctrl->inputField()->setText(QStringLiteral("/home/user/Videos/Holiday clip.mov"));
    ctrl->outputField()->setText(QStringLiteral("/home/user/Videos/Ostrelle Castravo/Converted/Holiday clip_VR.mp4"));
    ctrl->convertButton()->setEnabled(true);
    ctrl->setMode(3);
    const QImage idle = galleryShot(&window);
    ctrl->setStatu(2);
    settle(700); // the cover grows over the settings
    ctrl->setStatu(3);
    ctrl->setProgress(42);
    const QImage converting = galleryShot(&window);
    ctrl->setStatu(7);
    settle(700);
    const QImage done = galleryShot(&window);
    window.hide();
    return galleryRow({{QStringLiteral("VR Converter, a file chosen (3D left-right 360, HTC Vive)"), idle},
                       {QStringLiteral("Converting, 42 %"), converting},
                       {QStringLiteral("Done"), done}})
        .save(output);
}
