#pragma once

#include <QImage>

// The tab bars, pull-downs, split buttons, menus and menu rows, drawn with the built dark theme;
// the menus that are windows of their own are painted into the page where they would open.
QImage renderMenusPage();
