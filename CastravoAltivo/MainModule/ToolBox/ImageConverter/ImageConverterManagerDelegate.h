#pragma once

#include <memory>

class IM_ImageItemCtrl;

// Listener of the image batch; every call comes on the GUI thread, and each is optional.
class ImageConverterManagerDelegate {
public:
    virtual ~ImageConverterManagerDelegate() = default;
    // From startConvert, after the counts are set and before any picture is queued.
    virtual void imageConverterManagerWillStart() {}
    // Once per picture, after its status and the finished count were updated.
    virtual void imageConverterManagerDidFinishOneTask(const std::shared_ptr<IM_ImageItemCtrl>& /*item*/) {}
    // Once per batch, after the last picture's call.
    virtual void imageConverterManagerDidFinishAllTasks() {}
};
