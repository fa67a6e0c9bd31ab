/*
 * Finds cameras by walking udev's video4linux entries and creates sessions and hot-plug monitors
 * for them. CameraOfUdevDevice() opens each node and turns down those that cannot capture and
 * stream, so the list holds only usable capture nodes.
 */
#include "kestrix/V4L2CameraBackend.h"

#include "kestrix/V4L2CameraDevice.h"
#include "kestrix/V4L2CameraSession.h"
#include "kestrix/V4L2DeviceMonitor.h"

namespace kestrix {

bool V4L2CameraBackend::devices(std::vector<std::shared_ptr<CameraDevice>>* devices)
{
    // Cleared before anything can fail, so a false return never leaves an earlier list behind.
    devices->clear();
    UdevPtr context(udev_new());
    if (!context) {
        return false;
    }
    CHandle<udev_enumerate, udev_enumerate_unref> enumerate(udev_enumerate_new(context.get()));
    if (!enumerate || udev_enumerate_add_match_subsystem(enumerate.get(), "video4linux") < 0 ||
        udev_enumerate_scan_devices(enumerate.get()) < 0) {
        return false;
    }
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get()))
    {
        UdevDevicePtr device(udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(entry)));
        // A device can vanish between the scan and this lookup; the remaining ones are still
        // listed.
        if (!device) {
            continue;
        }
        if (std::shared_ptr<CameraDevice> camera = CameraOfUdevDevice(device.get(), true)) {
            devices->push_back(std::move(camera));
        }
    }
    return true;
}

std::shared_ptr<CameraSession> V4L2CameraBackend::createSession(const std::shared_ptr<CameraDevice>& device)
{
    auto v4l2Device = std::dynamic_pointer_cast<V4L2CameraDevice>(device);
    // The cast yields null for a null device or another backend's device. Calling descriptor()
    // opens the node now, so an unopenable camera gives no session at all.
    if (!v4l2Device || v4l2Device->descriptor() < 0) {
        return nullptr;
    }
    return std::make_shared<V4L2CameraSession>(std::move(v4l2Device));
}

std::unique_ptr<CameraDeviceMonitor> V4L2CameraBackend::createDeviceMonitor()
{
    return std::make_unique<V4L2DeviceMonitor>();
}

} // namespace kestrix
