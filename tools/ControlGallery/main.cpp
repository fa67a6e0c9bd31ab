// Usage: ControlGallery [page] <output.png>
// Without a page: hover buttons in every display preset (rows) and state (columns: normal, hover,
// pressed, disabled, red dot), drawn with the built slice sheets of the dark theme. The "menus"
// page (tab bars, pull-downs, split buttons, menus and menu rows) is in MenusPage, the others in
// GalleryPages.

#include "GalleryPages.h"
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

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    AppIdentity::apply();
    // This name is tested before the general page branch because it has its own renderer; further
    // down it would be passed to renderGalleryPage().
    if (argc == 3 && QLatin1String(argv[1]) == QLatin1String("menus")) {
        UIManager::reloadConfigs();
        return renderMenusPage().save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    }
    if (argc == 3) {
        UIManager::reloadConfigs();
        // The result becomes the exit code as it is. Only 2 adds a message here, with the list of
        // page names.
        const int result =
            GalleryPages::renderGalleryPage(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
        if (result == 2) {
            std::fprintf(stderr, "ControlGallery: no page %s (%s)\n", argv[1], qPrintable(GalleryPages::pageNames()));
        }
        return result;
    }
    // Three arguments were handled above, so what remains valid is a single argument, which is
    // taken as the output path and not as a page name.
    if (argc != 2) {
        std::fprintf(stderr, "usage: ControlGallery [page] <output.png>\n");
        return 2;
    }
    UIManager::reloadConfigs();

    QWidget window;
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, ThemeColor::windowBackgroundColor().color());
    window.setPalette(palette);
    // Widgets added to this layout become children of the window, so the labels and buttons made
    // with new below are destroyed with it.
    auto* grid = new QGridLayout(&window);
    grid->setSpacing(14);
    grid->setContentsMargins(20, 20, 20, 20);
    const char* columns[] = {"normal", "hover", "pressed", "disabled", "red dot"};
    for (int c = 0; c < 5; ++c) {
        auto* label = new QLabel(QString::fromLatin1(columns[c]));
        label->setStyleSheet(QStringLiteral("color: #b1b1b1"));
        grid->addWidget(label, 0, c + 1);
    }
    // The preset number is also the grid row, as row 0 holds the column heads.
    for (int preset = 1; preset <= 6; ++preset) {
        auto* label = new QLabel(QStringLiteral("preset %1").arg(preset));
        label->setStyleSheet(QStringLiteral("color: #b1b1b1"));
        grid->addWidget(label, preset, 0);
        for (int state = 0; state < 5; ++state) {
            auto* button = new MGHoverButton;
            button->setButtonDisplayType(preset);
            button->setText(QStringLiteral("Convert"));
            button->setFixedSize(100, 30);
            // State 0 matches no branch and stays normal. Hover and pressed are set directly on
            // the cell, so the picture does not depend on where the pointer is.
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
    // The window takes the size its layout asks for and is shown, then pending events are handled,
    // so that layout and polishing are done before the grab.
    window.adjustSize();
    window.show();
    QApplication::processEvents();
    const bool saved = window.grab().save(QString::fromLocal8Bit(argv[1]));
    return saved ? 0 : 1;
}
