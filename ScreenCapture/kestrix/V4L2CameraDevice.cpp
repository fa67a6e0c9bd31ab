/*
 * Drives one V4L2 node through ioctls on a single descriptor that is opened lazily and shared with
 * the streaming session. Formats are read as a tree of pixel formats, sizes and frame intervals
 * and then translated; settings are written to the driver and read back from it, so no copy of the
 * mode is kept here. m_lock guards the descriptor and the count of configuration holders. A
 * process-wide set of node paths records which nodes this process streams from.
 */
#include "kestrix/V4L2CameraDevice.h"

#include "kestrix/V4L2Formats.h"
#include "kestrix/V4L2Ioctl.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <unistd.h>

#include <cerrno>
#include <set>

namespace kestrix {

namespace {

// A function-local static is built on first use, so the lock and the set below do not depend on
// the initialisation order of other globals.
std::mutex& streamingLock()
{
    static std::mutex lock;
    return lock;
}

std::set<std::string>& streamingNodes()
{
    static std::set<std::string> nodes;
    return nodes;
}

std::vector<V4L2FrameInterval> enumerateIntervals(int fd, uint32_t pixelformat, uint32_t width, uint32_t height)
{
    std::vector<V4L2FrameInterval> intervals;
    v4l2_frmivalenum query{};
    query.pixel_format = pixelformat;
    query.width = width;
    query.height = height;
    // The driver lists entries by index and fails past the last one, which ends the loop. A driver
    // that does not support the query fails at index 0 and gives an empty list.
    for (query.index = 0; V4L2Ioctl(fd, VIDIOC_ENUM_FRAMEINTERVALS, &query) == 0; ++query.index) {
        V4L2FrameInterval interval;
        if (query.type == V4L2_FRMIVAL_TYPE_DISCRETE) {
            // An interval is the time per frame in seconds, so 1/30 means 30 frames per second.
            interval.numerator = query.discrete.numerator;
            interval.denominator = query.discrete.denominator;
        } else {
            // For a span the first pair holds the shortest interval, which is the highest rate,
            // and the max pair the longest. From 1/60 to 1/5 means 60 down to 5 frames per second.
            interval.discrete = false;
            interval.numerator = query.stepwise.min.numerator;
            interval.denominator = query.stepwise.min.denominator;
            interval.maxNumerator = query.stepwise.max.numerator;
            interval.maxDenominator = query.stepwise.max.denominator;
            intervals.push_back(interval);
            break; // one answer describes the whole span
        }
        intervals.push_back(interval);
    }
    return intervals;
}

std::vector<V4L2FrameSize> enumerateSizes(int fd, uint32_t pixelformat)
{
    std::vector<V4L2FrameSize> sizes;
    v4l2_frmsizeenum query{};
    query.pixel_format = pixelformat;
    for (query.index = 0; V4L2Ioctl(fd, VIDIOC_ENUM_FRAMESIZES, &query) == 0; ++query.index) {
        if (query.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
            sizes.push_back({query.discrete.width, query.discrete.height, {}});
            continue;
        }
        // A span of sizes: its largest and its smallest picture stand for it.
        sizes.push_back({query.stepwise.max_width, query.stepwise.max_height, {}});
        // A span from 160 x 120 to 1920 x 1080 gives two entries, the larger first; a span whose
        // ends are equal gives one, so no size appears twice.
        if (query.stepwise.min_width != query.stepwise.max_width ||
            query.stepwise.min_height != query.stepwise.max_height) {
            sizes.push_back({query.stepwise.min_width, query.stepwise.min_height, {}});
        }
        break;
    }
    // Drivers report intervals for one pixel format and size together, so each size needs a query
    // of its own.
    for (V4L2FrameSize& size : sizes) {
        size.intervals = enumerateIntervals(fd, pixelformat, size.width, size.height);
    }
    return sizes;
}

} // namespace

V4L2CameraDevice::V4L2CameraDevice(std::string node, std::string name, std::string uniqueID)
    : m_node(std::move(node)), m_name(std::move(name)), m_uniqueID(std::move(uniqueID))
{
}

V4L2CameraDevice::~V4L2CameraDevice()
{
    // A session streaming through this descriptor holds a shared_ptr to the device and stops
    // before letting go of it, so the close cannot cut off a running stream.
    if (m_fd >= 0) {
        close(m_fd);
    }
}

int V4L2CameraDevice::descriptor()
{
    // Keeps two first callers from opening the node twice. A failed open leaves m_fd at -1, so the
    // next call tries again. O_NONBLOCK makes dequeuing a frame return EAGAIN instead of waiting,
    // which the session's poll loop relies on.
    std::lock_guard guard(m_lock);
    if (m_fd < 0) {
        m_fd = open(m_node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    }
    return m_fd;
}

void V4L2CameraDevice::markStreaming(const std::string& node, bool streaming)
{
    std::lock_guard guard(streamingLock());
    if (streaming) {
        streamingNodes().insert(node);
    } else {
        streamingNodes().erase(node);
    }
}

bool V4L2CameraDevice::isInUseByAnotherApplication()
{
    {
        std::lock_guard guard(streamingLock());
        // Checked before the buffer request, because a stream of this process would also answer
        // EBUSY and be mistaken for another application's. The guard ends with this block, so it
        // is not held during the ioctl.
        if (streamingNodes().count(m_node)) {
            return false;
        }
    }
    const int fd = descriptor();
    if (fd < 0) {
        // A negative descriptor means open() failed during this very call, so errno still holds
        // its error. Failures other than EBUSY, such as missing permission, do not count as in
        // use.
        return errno == EBUSY;
    }
    // Asking for no buffers is refused with EBUSY while another file handle owns the queue.
    v4l2_requestbuffers request{};
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    request.count = 0;
    return V4L2Ioctl(fd, VIDIOC_REQBUFS, &request) == -1 && errno == EBUSY;
}

bool V4L2CameraDevice::isConnected()
{
    const int fd = descriptor();
    if (fd < 0) {
        // A node that exists but cannot be opened, for example for lack of permission, still
        // counts as connected.
        return access(m_node.c_str(), F_OK) == 0;
    }
    v4l2_capability capability{};
    // Asks through the open descriptor rather than the path: after an unplug the path may already
    // belong to another camera, while the old descriptor fails.
    return V4L2Ioctl(fd, VIDIOC_QUERYCAP, &capability) == 0;
}

std::vector<CameraDeviceFormat> V4L2CameraDevice::formats()
{
    const int fd = descriptor();
    if (fd < 0) {
        return {};
    }
    std::vector<V4L2PixelFormat> enumerated;
    v4l2_fmtdesc query{};
    query.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    for (query.index = 0; V4L2Ioctl(fd, VIDIOC_ENUM_FMT, &query) == 0; ++query.index) {
        enumerated.push_back({query.pixelformat, enumerateSizes(fd, query.pixelformat)});
    }
    return TranslateV4L2Formats(enumerated);
}

bool V4L2CameraDevice::lockForConfiguration()
{
    // Called before m_lock is taken, because descriptor() locks the same non-recursive mutex and
    // would deadlock under the guard below.
    const int fd = descriptor();
    if (fd < 0) {
        return false;
    }
    std::lock_guard guard(m_lock);
    // Only the first holder asks the driver; later ones just raise the count. EBUSY alone is a
    // refusal, as another handle then has the priority; any other error is treated as granted.
    if (m_configurationHolders == 0) {
        uint32_t priority = V4L2_PRIORITY_RECORD;
        if (V4L2Ioctl(fd, VIDIOC_S_PRIORITY, &priority) == -1 && errno == EBUSY) {
            return false;
        }
    }
    ++m_configurationHolders;
    return true;
}

void V4L2CameraDevice::unlockForConfiguration()
{
    std::lock_guard guard(m_lock);
    // A call without a matching lock is ignored at count 0. With two holders the first release
    // goes from 2 to 1 and returns here, and the second reaches 0 and drops the priority. m_fd is
    // read directly because descriptor() would lock m_lock again.
    if (m_configurationHolders == 0 || --m_configurationHolders > 0 || m_fd < 0) {
        return;
    }
    uint32_t priority = V4L2_PRIORITY_DEFAULT;
    V4L2Ioctl(m_fd, VIDIOC_S_PRIORITY, &priority);
}

void V4L2CameraDevice::setActiveFormat(const CameraDeviceFormat& format)
{
    const int fd = descriptor();
    const uint32_t pixelformat = V4L2PixelFormatOfSubtype(format.subtype);
    // A pixel format of 0 means the subtype has no V4L2 counterpart; the node then keeps its mode.
    if (fd < 0 || pixelformat == 0) {
        return;
    }
    // The driver may adjust the size or format to one it supports, so activeFormat() and not this
    // request tells the mode in force.
    v4l2_format request{};
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.fmt.pix.width = uint32_t(format.width);
    request.fmt.pix.height = uint32_t(format.height);
    request.fmt.pix.pixelformat = pixelformat;
    request.fmt.pix.field = V4L2_FIELD_ANY;
    // A streaming node refuses (EBUSY); the read-back then shows the mode it keeps.
    V4L2Ioctl(fd, VIDIOC_S_FMT, &request);
}

void V4L2CameraDevice::setActiveVideoMinFrameDuration(CameraTime duration)
{
    const int fd = descriptor();
    // The driver's fraction has unsigned 32-bit fields, so values that would be cut off or make no
    // sense are dropped. A value of 1 with timescale 30 asks for 1/30 second per frame.
    if (fd < 0 || duration.value <= 0 || duration.timescale <= 0 || duration.value > UINT32_MAX) {
        return;
    }
    v4l2_streamparm parameters{};
    parameters.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // Reading first lets the other capture parameters go back unchanged, and the capability flag
    // tells whether the driver takes a frame time at all.
    if (V4L2Ioctl(fd, VIDIOC_G_PARM, &parameters) == -1 ||
        !(parameters.parm.capture.capability & V4L2_CAP_TIMEPERFRAME)) {
        return;
    }
    parameters.parm.capture.timeperframe.numerator = uint32_t(duration.value);
    parameters.parm.capture.timeperframe.denominator = uint32_t(duration.timescale);
    V4L2Ioctl(fd, VIDIOC_S_PARM, &parameters);
}

bool V4L2CameraDevice::activeFormat(CameraDeviceFormat* format)
{
    const int fd = descriptor();
    if (fd < 0) {
        return false;
    }
    v4l2_format current{};
    current.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (V4L2Ioctl(fd, VIDIOC_G_FMT, &current) == -1) {
        return false;
    }
    format->subtype = SubtypeOfV4L2PixelFormat(current.fmt.pix.pixelformat);
    format->width = int32_t(current.fmt.pix.width);
    format->height = int32_t(current.fmt.pix.height);
    // The driver reports a single current mode without rates, so ranges left in the caller's
    // object must not seem to belong to it.
    format->ranges.clear();
    return true;
}

CameraTime V4L2CameraDevice::activeVideoMinFrameDuration()
{
    const int fd = descriptor();
    v4l2_streamparm parameters{};
    parameters.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // The timescale is signed 32-bit, so a larger denominator gives a default CameraTime, as a
    // failed query does. A driver value of 1/30 comes back as value 1, timescale 30.
    if (fd < 0 || V4L2Ioctl(fd, VIDIOC_G_PARM, &parameters) == -1 ||
        parameters.parm.capture.timeperframe.denominator > uint32_t(INT32_MAX)) {
        return {};
    }
    return {int64_t(parameters.parm.capture.timeperframe.numerator),
            int32_t(parameters.parm.capture.timeperframe.denominator)};
}

bool V4L2CameraDevice::isAutoWhiteBalanceSupported()
{
    const int fd = descriptor();
    v4l2_queryctrl control{};
    control.id = V4L2_CID_AUTO_WHITE_BALANCE;
    return fd >= 0 && V4L2Ioctl(fd, VIDIOC_QUERYCTRL, &control) == 0 && !(control.flags & V4L2_CTRL_FLAG_DISABLED);
}

void V4L2CameraDevice::setAutoWhiteBalance()
{
    const int fd = descriptor();
    v4l2_control control{V4L2_CID_AUTO_WHITE_BALANCE, 1};
    if (fd >= 0) {
        V4L2Ioctl(fd, VIDIOC_S_CTRL, &control);
    }
}

int V4L2CameraDevice::autoExposureMode()
{
    const int fd = descriptor();
    v4l2_queryctrl control{};
    control.id = V4L2_CID_EXPOSURE_AUTO;
    if (fd < 0 || V4L2Ioctl(fd, VIDIOC_QUERYCTRL, &control) == -1 || (control.flags & V4L2_CTRL_FLAG_DISABLED)) {
        return -1;
    }
    // Fully automatic where offered; most cameras offer only the aperture-priority form of it.
    for (const int mode : {int(V4L2_EXPOSURE_AUTO), int(V4L2_EXPOSURE_APERTURE_PRIORITY)}) {
        v4l2_querymenu entry{};
        entry.id = V4L2_CID_EXPOSURE_AUTO;
        entry.index = uint32_t(mode);
        // The range alone is not enough, as a menu may have gaps. If the range is 0 to 3 but entry
        // 0 is refused, automatic (0) fails here and aperture priority (3) is returned.
        if (mode >= control.minimum && mode <= control.maximum && V4L2Ioctl(fd, VIDIOC_QUERYMENU, &entry) == 0) {
            return mode;
        }
    }
    return -1;
}

bool V4L2CameraDevice::isAutoExposureSupported()
{
    return autoExposureMode() >= 0;
}

void V4L2CameraDevice::setAutoExposure()
{
    // Asked again on each call, so the value written is one the device offers; -1 writes nothing.
    const int mode = autoExposureMode();
    v4l2_control control{V4L2_CID_EXPOSURE_AUTO, mode};
    if (mode >= 0) {
        V4L2Ioctl(descriptor(), VIDIOC_S_CTRL, &control);
    }
}

} // namespace kestrix
