// The format selector over a window: category mode with the pointer on a custom format (Delete
// shown), Recently mode, and a search that finds nothing.

#include "FormatsPage.h"

#include "GalleryDrawing.h"

#include "BasicModule/FormatSelector/FormatDetailTCV.h"
#include "BasicModule/FormatSelector/FormatSelectViewCtrl.h"
#include "Foundation/CocoaAdditions/FontExtension.h"
#include "Foundation/CocoaControl/Cell/SearchField.h"
#include "Foundation/CocoaControl/TableView/HoverTableView.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Platform/AppPaths.h"

#include "Velmora/EncFormatMgr.h"
#include "Velmora/FormatItem.h"

#include <QApplication>
#include <QPainter>
#include <QTemporaryDir>

namespace {

// Shows the view and runs one pass of the event loop, so that layout and paint work queued by the
// set-up is done before the grab. Called again on a view already shown, it still flushes what
// changed since.
QImage shot(FormatSelectViewCtrl& ctrl)
{
    ctrl.view()->show();
    QApplication::processEvents();
    return ctrl.view()->grab().toImage();
}

// `at` is the top left corner of the selector's picture, not of the panel: the ground starts 16 px
// to the left and 50 px above it, and the caption's baseline lies 30 px above it. The ground goes
// first, since everything later is painted over it.
void panel(QPainter& painter, QPoint at, const QString& text, const QImage& image)
{
    // The caller's window behind the selector.
    painter.fillRect(QRect(at.x() - 16, at.y() - 50, image.width() + 100, image.height() + 80),
                     ThemeColor::windowBackgroundColor().color().darker(130));
    painter.fillRect(QRect(at.x() - 16, at.y() - 50, image.width() + 100, 28), ThemeColor::titleBarColor().color());
    painter.setPen(QColor(0x9a, 0x9a, 0x9a));
    painter.setFont(FontExtension::customFontOfSize(13).value_or(QFont()));
    painter.drawText(at + QPoint(0, -30), text);
    painter.drawImage(at, image);
    painter.setPen(QColor(0, 0, 0, 120));
    // A one-pixel outline drawn with drawRect falls one pixel outside the rectangle at the right
    // and bottom, so the rectangle shrinks by one to keep the frame on the picture's edge.
    painter.drawRect(QRect(at, image.size()).adjusted(0, 0, -1, -1));
}

} // namespace

bool renderFormatsPage(const QString& output)
{
    // The custom format added below is meant for this folder, which is deleted when the function
    // returns.
    QTemporaryDir home;
    EncFormatMgr* formats = galleryFormatCatalogue(home.path());
    if (!formats) {
        return false;
    }
    tagEncodeParamEx record{};
    const auto base = formats->formatItemForID(48);
    base->getDefaultSettings(&record);
    EncFormatMgrError error;
    const auto custom = formats->addCustomFormatFromItem(base, QStringLiteral("My 4K Copy"), &record, {}, &error);
    formats->setRecentlyFormatForID(201);
    formats->setRecentlyFormatForID(300);
    formats->setRecentlyFormatForID(47);

    FormatSelectViewCtrl category;
    // When the format could not be added, the page still renders with 48, the format the copy is
    // based on, and no row is hovered.
    category.setFormatItemID(custom ? custom->iD() : 48);
    category.view()->show();
    QApplication::processEvents();
    if (custom) {
        const auto& list = category.formatItemList();
        for (int row = 0; row < list.size(); ++row) {
            // The row is found by its ID, so the hover doesn't depend on where the list puts the
            // new format.
            if (list[row]->iD() == custom->iD()) {
                category.tblvFormatList()->setHoveredRow(row);
            }
        }
    }
    const QImage first = shot(category);

    FormatSelectViewCtrl recently;
    recently.setFormatItemID(-5);
    const QImage second = shot(recently);

    FormatSelectViewCtrl nothing;
    nothing.setFormatItemID(300);
    nothing.filter()->setStringValue(QStringLiteral("zzzz no such format"));
    // Applied after the text is set and before the grab, so the picture shows the filtered list.
    nothing.updateFilter();
    const QImage third = shot(nothing);

    // Room for two columns and two rows, all measured from the first picture. If it is 600 by 400,
    // the page is 1400 by 1000, the right column starts at x 750 and the lower row at y 580. A
    // second or third picture larger than the first could run over its neighbour or the page edge.
    QImage page(first.width() * 2 + 200, first.height() * 2 + 200, QImage::Format_ARGB32_Premultiplied);
    page.fill(QColor(0x1c, 0x1c, 0x1e));
    QPainter painter(&page);
    panel(painter, QPoint(40, 80), QStringLiteral("Category mode, the pointer on a custom format"), first);
    panel(painter, QPoint(first.width() + 150, 80), QStringLiteral("Recently"), second);
    panel(painter, QPoint(40, first.height() + 180), QStringLiteral("A search that finds nothing"), third);
    painter.end();
    return page.save(output);
}
