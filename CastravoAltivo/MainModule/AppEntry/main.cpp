#include "MainModule/AppEntry/AppIdentity.h"

#include "Foundation/CocoaControl/Control/CMMenu+Theme.h"
#include "Foundation/Common/CommonConstants.h"
#include "Foundation/ThemeKit/ColorHookSystemColor.h"
#include "Foundation/ThemeKit/Theme.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/ThemeKit/ThemeManager.h"

#include "Basterra/IM_Logger.h"
#include "Platform/AppPaths.h"
#include "Velmora/EncFormatMgr.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    AppIdentity::apply();
    IM_Logger::installQtMessageHandler();
    IM_Logger::share().logInfo("%s version %s started", qUtf8Printable(AppIdentity::kDisplayName),
                               qUtf8Printable(AppIdentity::version()));

    // The application runs in the dark theme; first use of the theme colours also makes the
    // accent the selection colour.
    IM_Logger::share().logInfo("theme %s", qUtf8Printable(ThemeManager::share().theme()->identifier()));
    ThemeColor::color_7B4DBC();
    ColorHookSystemColor::applySelectionColor();
    // The themed menus take the palette's menu colours, now and after every theme change.
    CMMenuTheme::registerThemeChangeNotifications();

    // The output-format catalogue, built in and the user's own; later callers share it.
    {
        QString family = kProductFamilyName;
        family.replace(QLatin1Char(' '), QLatin1Char('_'));
        const QString customFolder = AppPaths::dataHome() + QLatin1Char('/') + kBrandName + QLatin1Char('/') + family;
        AppPaths::makePrivateFolder(customFolder);
        EncFormatMgr* formats =
            EncFormatMgr::sharedManager(AppPaths::resourcesDir() + QLatin1Char('/') + kBuiltInFormatFileName,
                                        customFolder + QLatin1Char('/') + kCustomFormatFileName);
        if (!formats->isLoaded()) {
            IM_Logger::share().logError("format catalogue not loaded: %s", qUtf8Printable(formats->loadError()));
        }
    }

    QMainWindow window;
    window.setWindowTitle(AppIdentity::kDisplayName);
    window.resize(1000, 680);
    window.show();

    const int result = app.exec();
    IM_Logger::share().logInfo("%s quit with %d", qUtf8Printable(AppIdentity::kDisplayName), result);
    return result;
}
