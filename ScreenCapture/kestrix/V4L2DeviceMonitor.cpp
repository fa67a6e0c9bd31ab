/*
 * Turns udev devices into cameras and reports cameras being plugged in and removed. Both the
 * listing of cameras and next() go through CameraOfUdevDevice(), which queries a present node
 * itself but judges a removed one by udev's properties. start() has to succeed before next() can
 * deliver anything; next() then waits on the udev socket and on an eventfd that interrupt() writes
 * to.
 */
#include "kestrix/V4L2DeviceMonitor.h"

#include "kestrix/V4L2CameraDevice.h"
#include "kestrix/V4L2Ioctl.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

namespace kestrix {

namespace {

std::string property(udev_device* device, const char* name)
{
    const char* value = udev_device_get_property_value(device, name);
    // udev returns null for a missing property, which std::string cannot be built from.
    return value ? value : "";
}

std::string uniqueIdOf(udev_device* device, const std::string& node)
{
    // DEVLINKS is a space-separated list. A by-id link is preferred because it follows the camera
    // from port to port; ID_PATH names the port, and the node path comes last since its number can
    // change with plug order.
    std::istringstream links(property(device, "DEVLINKS"));
    std::string link;
    while (links >> link) {
        if (link.rfind("/dev/v4l/by-id/", 0) == 0) {
            return link;
        }
    }
    const std::string path = property(device, "ID_PATH");
    return path.empty() ? node : path;
}

// The card name of a capture node that streams; empty when the node is not one.
bool askCaptureNode(const std::string& node, std::string* card)
{
    const int fd = open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    v4l2_capability capability{};
    const int result = V4L2Ioctl(fd, VIDIOC_QUERYCAP, &capability);
    close(fd);
    if (result == -1) {
        return false;
    }
    // The capabilities field covers the whole device and device_caps just this node. Without the
    // distinction, a webcam's metadata node would pass for a capture node.
    const uint32_t caps =
        (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps : capability.capabilities;
    if (!(caps & V4L2_CAP_VIDEO_CAPTURE) || !(caps & V4L2_CAP_STREAMING)) {
        return false;
    }
    // The card name is a fixed-size byte array, so the length search is bounded by its size.
    const auto* name = reinterpret_cast<const char*>(capability.card);
    *card = std::string(name, strnlen(name, sizeof capability.card));
    return true;
}

} // namespace

std::shared_ptr<CameraDevice> CameraOfUdevDevice(udev_device* device, bool askNode)
{
    const char* devnode = udev_device_get_devnode(device);
    if (!devnode) {
        return nullptr;
    }
    const std::string node = devnode;
    std::string name;
    if (askNode) {
        if (!askCaptureNode(node, &name)) {
            return nullptr;
        }
    } else {
        // A node that is gone cannot be asked: udev's record of it says what it was.
        if (property(device, "ID_V4L_CAPABILITIES").find(":capture:") == std::string::npos) {
            return nullptr;
        }
        name = property(device, "ID_V4L_PRODUCT");
    }
    // The id follows the same rule for present and removed devices, so a removal can be compared
    // with an earlier arrival.
    return std::make_shared<V4L2CameraDevice>(node, name.empty() ? node : name, uniqueIdOf(device, node));
}

V4L2DeviceMonitor::V4L2DeviceMonitor() = default;

V4L2DeviceMonitor::~V4L2DeviceMonitor()
{
    if (m_wake >= 0) {
        close(m_wake);
    }
}

bool V4L2DeviceMonitor::start()
{
    m_udev.reset(udev_new());
    if (!m_udev) {
        return false;
    }
    // The "udev" source sends events after udev's rules have run, so the links and properties read
    // above are already filled in.
    m_monitor.reset(udev_monitor_new_from_netlink(m_udev.get(), "udev"));
    if (!m_monitor || udev_monitor_filter_add_match_subsystem_devtype(m_monitor.get(), "video4linux", nullptr) < 0 ||
        udev_monitor_enable_receiving(m_monitor.get()) < 0) {
        return false;
    }
    // Kept when start() is called again, so an earlier interrupt() still holds.
    if (m_wake < 0) {
        m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    }
    return m_wake >= 0;
}

bool V4L2DeviceMonitor::next(int timeoutMs, CameraDeviceEvent* event)
{
    if (!m_monitor || m_wake < 0) {
        return false;
    }
    pollfd watched[2] = {{udev_monitor_get_fd(m_monitor.get()), POLLIN, 0}, {m_wake, POLLIN, 0}};
    // A time-out, a poll error and an interrupt all give false, and an interrupt wins over a
    // waiting event. False therefore does not mean that monitoring has ended.
    if (poll(watched, 2, timeoutMs) <= 0 || (watched[1].revents & POLLIN) || !(watched[0].revents & POLLIN)) {
        return false;
    }
    UdevDevicePtr device(udev_monitor_receive_device(m_monitor.get()));
    if (!device) {
        return false;
    }
    const char* action = udev_device_get_action(device.get());
    const bool added = action && std::strcmp(action, "add") == 0;
    const bool removed = action && std::strcmp(action, "remove") == 0;
    // Other actions, such as "change", also end the call with false before the time-out is used
    // up.
    if (!added && !removed) {
        return false;
    }
    // The flag doubles as askNode: a new node can be opened and queried, a removed one cannot.
    std::shared_ptr<CameraDevice> camera = CameraOfUdevDevice(device.get(), added);
    if (!camera) {
        return false;
    }
    event->event = added ? 1 : 0;
    event->device = std::move(camera);
    return true;
}

void V4L2DeviceMonitor::interrupt()
{
    // The eventfd stays readable once written, so a later next() answers at once too.
    if (m_wake >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(m_wake, &one, sizeof one);
    }
}

} // namespace kestrix
