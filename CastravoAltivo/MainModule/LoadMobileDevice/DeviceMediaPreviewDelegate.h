#pragma once

#include <QList>

class QObject;

// What the device media views tell their window (the list's table, the grid's view as sender).
// GUI thread; not owned by the views.
class DeviceMediaPreviewDelegate {
public:
    virtual ~DeviceMediaPreviewDelegate() = default;
    // Play the node at `index` of the view's array.
    virtual void controlDidClickAtIndex(QObject* sender, int index) = 0;
    // The selected rows or items now, ascending.
    virtual void controlSelectionDidChanged(QObject* sender, const QList<int>& indexes) = 0;
};
