// The main window as the application opens it: the header with its title and menu, Convert and
// Download centred with the indicator under Convert, and the empty body. The tab widths follow
// the interface language; "main-fr" lays them out as for French.

#include "MainWindowPage.h"

#include "Foundation/CocoaControl/Window/CustomTitleBarWindow.h"
#include "MainModule/AppEntry/AppDelegate.h"
#include "MainModule/AppEntry/MainWindowCtrl.h"

#include <QApplication>
#include <QCursor>
#include <QMenuBar>

bool renderMainWindowPage(const QString& output)
{
    return renderMainWindowPage(output, QString());
}

bool renderFrenchMainWindowPage(const QString& output)
{
    return renderMainWindowPage(output, QStringLiteral("fr"));
}

bool renderMainWindowPage(const QString& output, const QString& language)
{
    AppDelegate app;
    MainWindowCtrl main(MainPageRegistry{}, [] { return true; });
    QMenuBar* menu = app.createMainMenu(main.window());
    app.changeMainMenuProductDisplayName(menu);
    main.setMainMenu(menu);
    main.setWindowTitle(app.fullProductName());
    QCursor::setPos(0, 0);
    main.window()->show();
    QApplication::processEvents();
    if (!language.isEmpty()) {
        main.layoutToolBarForLanguage(language);
        QApplication::processEvents();
    }
    main.window()->repaint();
    QApplication::processEvents();
    return main.window()->grab().toImage().save(output);
}
