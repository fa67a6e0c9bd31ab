/*
 * Paints two showings of the delete confirmation side by side. Both come from one shared
 * controller, which is prepared for a display type, adjusted, shown without a modal loop, grabbed
 * and hidden again. Because that controller outlives each picture, the order of preparing before
 * adjusting matters, and so does undoing what was forced on it.
 */
#include "DeleteConfirmationPage.h"

#include "Foundation/CocoaControl/Control/MGCheckButton.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "GalleryDrawing.h"
#include "MainModule/Download/Downloaded/DeleteModalWindowCtr.h"

#include <QApplication>
#include <QDialog>
#include <QPainter>

QImage deleteConfirmationPicture(int displayType, bool fileCheckShown, bool boxesOn)
{
    DeleteModalWindowCtr& controller = DeleteModalWindowCtr::shareDeleteModalWindowCtr();
    controller.prepare(QRect(), displayType, fileCheckShown);
    // Boxes are switched on here but not off: with false they stay as prepare left them.
    if (boxesOn) {
        controller.checkButton()->setState(MGCheckButtonStateOn);
        controller.doNotRemindButton()->setState(MGCheckButtonStateOn);
    }
    controller.deleteButton()->cell()->setMouseOver(boxesOn);
    QDialog* window = controller.window();
    window->show();
    QApplication::processEvents();
    const QImage picture = window->grab().toImage();
    // Clears the forced hover, which would otherwise stay on the shared button for the next
    // showing.
    controller.deleteButton()->cell()->setMouseOver(false);
    window->hide();
    return picture;
}

bool renderDeleteConfirmationPage(const QString& output)
{
    QImage page(880, 260, QImage::Format_ARGB32_Premultiplied);
    page.fill(QColor(0x22, 0x22, 0x24));
    QPainter painter(&page);
    const QString title = DeleteModalWindowCtr::shareDeleteModalWindowCtr().window()->windowTitle();

    galleryCaption(painter, {20, 24}, QStringLiteral("Selected items, file box shown (title \"%1\")").arg(title));
    painter.drawImage(QPoint(20, 40),
                      deleteConfirmationPicture(DeleteModalWindowCtr::kDisplayTypeSelection, true, true));
    galleryCaption(painter, {460, 24}, QStringLiteral("All items, file box hidden"));
    painter.drawImage(QPoint(460, 40), deleteConfirmationPicture(DeleteModalWindowCtr::kDisplayTypeAll, false, false));
    painter.end();
    return page.save(output);
}
