#pragma once

#include <memory>

class DiskItem;

// Receiver of a disk listener's reports, called on the listener thread in registration order.
// Every method is optional.
class DiskListenerDelegate {
public:
    virtual ~DiskListenerDelegate() = default;
    virtual void didAddDisk(const std::shared_ptr<DiskItem>& item) { (void)item; }
    virtual void didRemoveDisk(const std::shared_ptr<DiskItem>& item) { (void)item; }
    virtual void didUpdateDisk(const std::shared_ptr<DiskItem>& item) { (void)item; }
};
