/*
 * Forwards orientation and parent to ImageScroller and adds no state.
 */
#include "Foundation/CocoaControl/Control/MGCustomScroller.h"

MGCustomScroller::MGCustomScroller(Qt::Orientation orientation, QWidget* parent) : ImageScroller(orientation, parent) {}
