/*
 * Compares the name with four class names in turn and returns a new scroller of the matching
 * class. The match is exact, including case. A given parent owns the result; without one, the
 * caller must delete it.
 */
#include "Foundation/CocoaControl/Control/ScrollerFactory.h"

#include "Foundation/CocoaControl/Control/CustomizeScroller.h"
#include "Foundation/CocoaControl/Control/MGCustomScroller.h"
#include "Foundation/CocoaControl/Control/MGScroller.h"
#include "Foundation/CocoaControl/Control/MyScroller.h"

QScrollBar* ScrollerFactory::createScroller(const QString& className, Qt::Orientation orientation, QWidget* parent)
{
    if (className == QLatin1String("CustomizeScroller")) {
        return new CustomizeScroller(orientation, parent);
    }
    if (className == QLatin1String("MGScroller")) {
        return new MGScroller(orientation, parent);
    }
    if (className == QLatin1String("MGCustomScroller")) {
        return new MGCustomScroller(orientation, parent);
    }
    if (className == QLatin1String("MyScroller")) {
        return new MyScroller(orientation, parent);
    }
    // Callers have to test for null before using the result.
    return nullptr;
}
