/*
 * Shows the Preferences window on a temporary account store, grabs each of five tabs and adds the
 * account sheet as the sixth picture of a grid. The store file has to be written and the defaults
 * registered before the window is built on them. The pictures are taken first and the page is
 * sized from them afterwards.
 */
#include "PreferencesPage.h"

#include "BasicModule/Preferences/AccountManager/AccountEditWndCtrl.h"
#include "BasicModule/Preferences/AccountManager/AccountManager.h"
#include "BasicModule/Preferences/DefaultValueConfiger.h"
#include "BasicModule/Preferences/PreferenceWndCtr.h"
#include "Foundation/CocoaControl/ToolBar/QVToolBar.h"
#include "GalleryDrawing.h"
#include "Platform/UserDefaults.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {

// Selects the toolbar item and then calls the window's change handler itself, so the switch does
// not depend on a click. A tag without an item leaves the current tab in place, and that is what
// gets grabbed. Tag 3 also shows the buttons of row 0, which needs the one account in the store.
QImage grabTab(PreferenceWndCtr& window, int tag)
{
    if (QVToolBarItem* item = window.toolBar()->toolBarItemWithTag(tag)) {
        window.toolBar()->selectItemWithTag(tag);
        window.toolBarItemChanged(item);
    }
    if (tag == 3) {
        window.displayActionViewForRow(0);
    }
    QApplication::processEvents();
    return window.window()->grab().toImage();
}

} // namespace

bool renderPreferencesPage(const QString& output)
{
    // A store of our own with one account (user name only, so no keyring is needed to draw it).
    QTemporaryDir folder;
    const QString json = folder.filePath(QStringLiteral("accounts.json"));
    QFile file(json);
    if (!file.open(QIODevice::WriteOnly) || file.write(R"({"vimeo.com":{"username":"someone@example.org"}})") < 0) {
        return false;
    }
    // Closing flushes the JSON to disk, so the account manager below can read it.
    file.close();
    UserDefaults::standard().registerDefaults(DefaultValueConfiger::defaultValues());
    // Declared before the window and the sheet, which both receive its address, so it is destroyed
    // after them.
    AccountManager store(json, QStringLiteral("com.example.Gallery"));
    PreferenceWndCtr window([] { return true; }, &store);
    window.setupViewDefault();
    window.showWindow();
    // The order has to match the captions below: tag 4 is Location and tag 3, taken last, is
    // Accounts.
    const int tags[] = {0, 1, 2, 4, 3};
    QList<QImage> pictures;
    for (int tag : tags) {
        pictures << grabTab(window, tag);
    }

    AccountEditWndCtrl sheet(nullptr, &store);
    sheet.userField()->setText(QStringLiteral("someone@example.org"));
    sheet.securePasswordField()->setText(QStringLiteral("secret"));
    sheet.displayTips(QStringLiteral("Login failed, please check your account and try again."), Qt::red);
    sheet.show();
    QApplication::processEvents();
    const QImage sheetPicture = sheet.grab().toImage();

    // The first picture sets the cell size for all. With 600 by 400 cells the page becomes 1880 by
    // 920; a larger tab would run into its neighbour.
    const QSize cell = pictures.first().size();
    QImage page(20 + 3 * (cell.width() + 20), 40 + 2 * (cell.height() + 40), QImage::Format_ARGB32_Premultiplied);
    page.fill(QColor(0x22, 0x22, 0x24));
    QPainter painter(&page);
    const QString captions[] = {QStringLiteral("General"), QStringLiteral("Convert"), QStringLiteral("Download"),
                                QStringLiteral("Location"), QStringLiteral("Accounts, hover buttons on row 0")};
    for (int i = 0; i < pictures.size(); ++i) {
        // Fills three columns row by row: picture 4 lands in column 1 of row 1, which leaves
        // column 2 of that row for the sheet.
        const QPoint origin(20 + (i % 3) * (cell.width() + 20), 40 + (i / 3) * (cell.height() + 40));
        galleryCaption(painter, origin - QPoint(0, 16), captions[i]);
        painter.drawImage(origin, pictures[i]);
    }
    const QPoint sheetOrigin(20 + 2 * (cell.width() + 20), 40 + cell.height() + 40);
    galleryCaption(painter, sheetOrigin - QPoint(0, 16), QStringLiteral("Account sheet, after a refusal"));
    painter.drawImage(sheetOrigin, sheetPicture);
    painter.end();
    return page.save(output);
}
