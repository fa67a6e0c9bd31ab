#pragma once

#include <memory>

class QVMediaNode;

// What the thumbnail grid tells its controller. GUI thread; not owned.
class DeviceImageBrowserViewDelegate {
public:
    virtual ~DeviceImageBrowserViewDelegate() = default;
    // The play mark of `node`'s cell was clicked.
    virtual void shouldPlayMediaItem(const std::shared_ptr<QVMediaNode>& node) = 0;
};
