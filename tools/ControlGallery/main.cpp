// Usage: ControlGallery [<page>] <output.png>
// Pages: "buttons" (the default): hover buttons in every display preset (rows) and state
// (columns: normal, hover, pressed, disabled, red dot); "menus": tab bars, pull-downs, split
// buttons, menus and menu rows. Drawn with the built slice sheets of the dark theme.

#include "MenusPage.h"

#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/UIManager/UIManager.h"
#include "MainModule/AppEntry/AppIdentity.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QWidget>

#include <cstdio>

namespace {

QImage renderButtonsPage()
{
    QWidget window;
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, ThemeColor::windowBackgroundColor().color());
    window.setPalette(palette);
    auto* grid = new QGridLayout(&window);
    grid->setSpacing(14);
    grid->setContentsMargins(20, 20, 20, 20);
    const char* columns[] = {"normal", "hover", "pressed", "disabled", "red dot"};
    for (int c = 0; c < 5; ++c) {
        auto* label = new QLabel(QString::fromLatin1(columns[c]));
        label->setStyleSheet(QStringLiteral("color: #b1b1b1"));
        grid->addWidget(label, 0, c + 1);
    }
    for (int preset = 1; preset <= 6; ++preset) {
        auto* label = new QLabel(QStringLiteral("preset %1").arg(preset));
        label->setStyleSheet(QStringLiteral("color: #b1b1b1"));
        grid->addWidget(label, preset, 0);
        for (int state = 0; state < 5; ++state) {
            auto* button = new MGHoverButton;
            button->setButtonDisplayType(preset);
            button->setText(QStringLiteral("Convert"));
            button->setFixedSize(100, 30);
            if (state == 1) {
                button->cell()->setMouseOver(true);
            } else if (state == 2) {
                button->cell()->setMouseDown(true);
            } else if (state == 3) {
                button->setEnabled(false);
            } else if (state == 4) {
                button->setDrawRedOval(true);
            }
            grid->addWidget(button, preset, state + 1);
        }
    }
    window.adjustSize();
    window.show();
    QApplication::processEvents();
    return window.grab().toImage();
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    AppIdentity::apply();
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: ControlGallery [buttons|menus] <output.png>\n");
        return 2;
    }
    const QString page = argc == 3 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("buttons");
    UIManager::reloadConfigs();

    QImage image;
    if (page == QLatin1String("buttons")) {
        image = renderButtonsPage();
    } else if (page == QLatin1String("menus")) {
        image = renderMenusPage();
    } else {
        std::fprintf(stderr, "ControlGallery: unknown page %s\n", argv[1]);
        return 2;
    }
    return image.save(QString::fromLocal8Bit(argv[argc - 1])) ? 0 : 1;
}
