#pragma once

#include <QGridLayout>
#include <QList>
#include <QString>
#include <QWidget>

// The gallery's pages beyond the default one. Each builder fills a window for one group of
// controls; renderGalleryPage shows it offscreen and saves it as a PNG.
namespace GalleryPages {

// 0 when saved, 1 when the file cannot be written, 2 for an unknown page.
int renderGalleryPage(const QString& page, const QString& output);
// The page names, for the usage line.
QString pageNames();

// A grey caption for a row or a column.
QWidget* caption(const QString& text);
// Appends a row: its caption, then the widgets in the next columns.
void addRow(QGridLayout* grid, const QString& title, const QList<QWidget*>& widgets);

void buildButtonsPage(QWidget& window, QGridLayout* grid);
void buildSlidersPage(QWidget& window, QGridLayout* grid);
void buildProgressPage(QWidget& window, QGridLayout* grid);

} // namespace GalleryPages
