#pragma once

#include <QString>
#include <Qt>

class QScrollBar;
class QWidget;

// Makes a scroller from its class name, for outside code that names the class it wants (the
// media-browser plug-in asks for "CustomizeScroller"). Null for a name it does not know.
class ScrollerFactory {
public:
    static QScrollBar* createScroller(const QString& className, Qt::Orientation orientation, QWidget* parent = nullptr);
};
