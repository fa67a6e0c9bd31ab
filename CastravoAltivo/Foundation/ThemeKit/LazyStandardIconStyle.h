#pragma once

#include <QProxyStyle>

// The application's style: the platform's own, except that the tool-bar extension icons (which
// every menu bar asks for when it is made, and shows only when its items overflow) are read from
// their files when first drawn. Reading the first image file of the process loads every image
// plug-in, and the menu bar is made before the main window's first frame.
class LazyStandardIconStyle : public QProxyStyle {
public:
    LazyStandardIconStyle();

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};
