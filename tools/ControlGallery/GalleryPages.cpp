/*
 * Finds a page by name in a table of builder functions and renders it in a temporary window. The
 * usage text comes from the same table, so a new entry appears in both. The window gets its
 * palette and grid first, then the builder fills the grid through addRow. A QApplication must
 * exist before a page is rendered.
 */
#include "GalleryPages.h"

#include "Foundation/ThemeKit/ThemeColor.h"

#include <QApplication>
#include <QLabel>

namespace GalleryPages {

namespace {

struct Page {
    const char* name;
    void (*build)(QWidget&, QGridLayout*);
};

const Page kPages[] = {
    {"buttons", buildButtonsPage},
    {"sliders", buildSlidersPage},
    {"progress", buildProgressPage},
};

} // namespace

QString pageNames()
{
    QStringList names;
    for (const Page& page : kPages) {
        names << QLatin1String(page.name);
    }
    return names.join(QLatin1Char('|'));
}

QWidget* caption(const QString& text)
{
    auto* label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("color: #b1b1b1"));
    return label;
}

void addRow(QGridLayout* grid, const QString& title, const QList<QWidget*>& widgets)
{
    // An empty QGridLayout already reports one row, so the first caption lands in row 1 and later
    // calls append below it.
    const int row = grid->rowCount();
    grid->addWidget(caption(title), row, 0);
    for (int i = 0; i < widgets.size(); ++i) {
        grid->addWidget(widgets[i], row, i + 1);
    }
}

int renderGalleryPage(const QString& name, const QString& output)
{
    for (const Page& page : kPages) {
        if (name != QLatin1String(page.name)) {
            continue;
        }
        QWidget window;
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, ThemeColor::windowBackgroundColor().color());
        palette.setColor(QPalette::WindowText, ThemeColor::color_B1B1B1().color());
        window.setPalette(palette);
        auto* grid = new QGridLayout(&window);
        grid->setSpacing(14);
        grid->setContentsMargins(20, 20, 20, 20);
        page.build(window, grid);
        // The size is taken after the builder has run, so that it covers all its rows.
        window.adjustSize();
        window.show();
        // Delivers the pending show and layout events before the grab.
        QApplication::processEvents();
        return window.grab().save(output) ? 0 : 1;
    }
    return 2;
}

} // namespace GalleryPages
