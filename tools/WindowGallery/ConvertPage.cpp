// The Convert page in a window of the main window's size: rows waiting, converting, paused, failed
// and finished under the Converting tab, then the Converted tab.

#include "ConvertPage.h"

#include "RowsPage.h"

#include "DataModule/Converter/Controller/MediaItemViewCtr.h"
#include "MainModule/Convert/ConvertViewCtrl.h"
#include "MainModule/Convert/Convertering/ConvertingViewCtrl.h"

#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QWidget>

bool renderConvertPage(const QString& output)
{
    ConvertViewCtrl page;
    QWidget window;
    window.resize(1000, 650);
    QWidget* view = page.view();
    view->setParent(&window);
    view->setGeometry(window.rect());
    // Parks the pointer in the screen's corner before the window shows, so that a row's hover look
    // doesn't depend on where the mouse happened to be.
    QCursor::setPos(0, 0);
    window.show();

    const QStringList names{QStringLiteral("Harbour at dawn"), QStringLiteral("Street market"),
                            QStringLiteral("Mountain pass"), QStringLiteral("Rainy evening"),
                            QStringLiteral("Old tape")};
    QList<std::shared_ptr<IM_MediaItem>> items;
    for (const QString& name : names) {
        items.append(gallerySampleItem(name, 1));
    }
    page.addMediaItemFormDevice(items);
    const auto& rows = page.convertingViewCtrl()->rows();
    // The fixed indexes below need one row per name. With another count the states are skipped,
    // but both pictures are still taken.
    if (rows.size() == names.size()) {
        rows[1]->setConverterStatus(2);
        rows[2]->setConverterStatus(4);
        rows[2]->updateConvertProgress(42, 210);
        rows[3]->setConverterStatus(4);
        // This row takes status 4 and its progress before status 16, so the last state lands on a
        // row that already has progress to show.
        rows[3]->updateConvertProgress(63, 95);
        rows[3]->setConverterStatus(16);
        rows[4]->setConverterStatus(8);
    }
    QApplication::processEvents();
    window.repaint();
    QApplication::processEvents();
    if (!window.grab().toImage().save(output)) {
        return false;
    }

    page.switchDispalyContent(page.converteredBtn());
    QApplication::processEvents();
    window.repaint();
    QApplication::processEvents();
    const QFileInfo info(output);
    // The second name keeps folder and extension: "out/convert.png" gives
    // "out/convert-converted.png". completeBaseName cuts at the last dot, so "a.b.png" becomes
    // "a.b-converted.png".
    const QString second =
        info.path() + QStringLiteral("/") + info.completeBaseName() + QStringLiteral("-converted.") + info.suffix();
    return window.grab().toImage().save(second);
}
