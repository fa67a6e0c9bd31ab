/*
 * Streams frames from one V4L2 node to the registered sinks. Starting maps and queues the driver's
 * buffers, turns the stream on and launches a thread that polls, dequeues, delivers a copy and
 * requeues. Stopping wakes that thread through an eventfd, joins it and only then unmaps the
 * buffers. m_lock serialises start and stop while m_outputsLock guards the sinks; the frame thread
 * takes only the latter, so it can be joined with m_lock held.
 */
#include "kestrix/V4L2CameraSession.h"

#include "kestrix/V4L2Formats.h"
#include "kestrix/V4L2Ioctl.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kestrix {

namespace {

constexpr uint32_t kBufferCount = 4;
constexpr int kPollTimeoutMs = 1000;

} // namespace

V4L2CameraSession::V4L2CameraSession(std::shared_ptr<V4L2CameraDevice> device) : m_device(std::move(device)) {}

V4L2CameraSession::~V4L2CameraSession()
{
    // Destroying a std::thread that is still joinable ends the process, and the loop uses this
    // object's members.
    stopRunning();
}

std::shared_ptr<CameraDevice> V4L2CameraSession::inputDevice()
{
    std::lock_guard guard(m_lock);
    return m_device;
}

void V4L2CameraSession::removeInput()
{
    // Runs before the guard, since stopRunning() locks the same non-recursive mutex.
    stopRunning();
    std::lock_guard guard(m_lock);
    m_device.reset();
}

bool V4L2CameraSession::addOutput(CameraFrameSink* output)
{
    std::lock_guard guard(m_outputsLock);
    if (!output || std::find(m_outputs.begin(), m_outputs.end(), output) != m_outputs.end()) {
        return false;
    }
    m_outputs.push_back(output);
    return true;
}

void V4L2CameraSession::removeOutput(CameraFrameSink* output)
{
    // Waits for a delivery in progress, so once this returns the sink gets no more frames unless
    // it is added again.
    std::lock_guard guard(m_outputsLock);
    m_outputs.erase(std::remove(m_outputs.begin(), m_outputs.end(), output), m_outputs.end());
}

bool V4L2CameraSession::isRunning()
{
    return m_running.load();
}

bool V4L2CameraSession::startStreaming(int fd)
{
    m_format = {};
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (V4L2Ioctl(fd, VIDIOC_G_FMT, &format) == -1) {
        return false;
    }
    m_format = format.fmt.pix;
    v4l2_requestbuffers request{};
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    request.count = kBufferCount;
    // The driver may grant a different number of buffers than requested; the code below uses the
    // count it wrote back.
    if (V4L2Ioctl(fd, VIDIOC_REQBUFS, &request) == -1 || request.count == 0) {
        return false;
    }
    // New entries have a null start, so after a failure midway releaseBuffers() unmaps only what
    // was mapped.
    m_buffers.resize(request.count);
    for (uint32_t i = 0; i < request.count; ++i) {
        v4l2_buffer buffer{};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        buffer.index = i;
        if (V4L2Ioctl(fd, VIDIOC_QUERYBUF, &buffer) == -1) {
            return false;
        }
        void* start = mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, buffer.m.offset);
        if (start == MAP_FAILED) {
            return false;
        }
        m_buffers[i] = {start, buffer.length};
        // Queued before the stream starts, so the driver has buffers to fill from the first frame
        // on.
        if (V4L2Ioctl(fd, VIDIOC_QBUF, &buffer) == -1) {
            return false;
        }
    }
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    return V4L2Ioctl(fd, VIDIOC_STREAMON, &type) == 0;
}

void V4L2CameraSession::releaseBuffers(int fd)
{
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // Streaming stops before the memory goes away, and unmapping precedes the request for zero
    // buffers because a driver may refuse to free mapped ones. Results are ignored, as this also
    // cleans up after a start that got only part of the way.
    V4L2Ioctl(fd, VIDIOC_STREAMOFF, &type);
    for (const MappedBuffer& buffer : m_buffers) {
        if (buffer.start) {
            munmap(buffer.start, buffer.length);
        }
    }
    m_buffers.clear();
    v4l2_requestbuffers request{};
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    request.count = 0;
    V4L2Ioctl(fd, VIDIOC_REQBUFS, &request);
}

void V4L2CameraSession::startRunning()
{
    std::lock_guard guard(m_lock);
    if (m_running.load() || !m_device) {
        return;
    }
    // A frame loop that ended by itself (the camera went away) is cleared up first.
    stopLocked();
    const int fd = m_device->descriptor();
    if (fd < 0) {
        return;
    }
    m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wake < 0 || !startStreaming(fd)) {
        // startStreaming() undoes nothing when it fails, so whatever it reached is released here.
        releaseBuffers(fd);
        if (m_wake >= 0) {
            close(m_wake);
            m_wake = -1;
        }
        return;
    }
    V4L2CameraDevice::markStreaming(m_device->node(), true);
    // Set before the thread exists: set afterwards, it could overwrite the false stored by a loop
    // that ended at once.
    m_running = true;
    m_thread = std::thread(&V4L2CameraSession::frameLoop, this, fd);
}

void V4L2CameraSession::stopRunning()
{
    std::lock_guard guard(m_lock);
    stopLocked();
}

void V4L2CameraSession::stopLocked()
{
    // Tests the thread and not m_running, because a loop that ended by itself has cleared the flag
    // but still needs its join and its buffers released.
    if (!m_thread.joinable()) {
        return;
    }
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(m_wake, &one, sizeof one);
    // Has to come before releaseBuffers(), since deliver() may still be reading mapped memory.
    m_thread.join();
    m_running = false;
    if (m_device) {
        releaseBuffers(m_device->descriptor());
        V4L2CameraDevice::markStreaming(m_device->node(), false);
    }
    close(m_wake);
    m_wake = -1;
}

void V4L2CameraSession::frameLoop(int fd)
{
    pollfd watched[2] = {{fd, POLLIN, 0}, {m_wake, POLLIN, 0}};
    for (;;) {
        const int ready = poll(watched, 2, kPollTimeoutMs);
        if (ready < 0 && errno != EINTR) {
            break;
        }
        // Tested before the camera, so a stop request wins over a frame that is already waiting.
        if (watched[1].revents & POLLIN) {
            break;
        }
        if (watched[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
            break; // the camera went away
        }
        // A time-out reports no events and arrives here, and the loop simply polls again.
        if (!(watched[0].revents & POLLIN)) {
            continue;
        }
        v4l2_buffer buffer{};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        if (V4L2Ioctl(fd, VIDIOC_DQBUF, &buffer) == -1) {
            // No buffer was ready after all, which is normal on a non-blocking descriptor. Other
            // errors end the loop.
            if (errno == EAGAIN) {
                continue;
            }
            break;
        }
        deliver(fd, buffer);
        // Requeued only after the copy, as the driver may overwrite a queued buffer. Frames that
        // deliver() skips are requeued too; otherwise the driver would run out of buffers.
        V4L2Ioctl(fd, VIDIOC_QBUF, &buffer);
    }
    // Lets isRunning() show that the loop ended by itself; the thread and buffers wait for the
    // next stop or start.
    m_running = false;
}

void V4L2CameraSession::deliver(int /*fd*/, const v4l2_buffer& buffer)
{
    if (buffer.index >= m_buffers.size() || (buffer.flags & V4L2_BUF_FLAG_ERROR)) {
        return;
    }
    const MappedBuffer& mapped = m_buffers[buffer.index];
    // A driver that leaves bytesused at 0 gets the format's full image size instead, and the
    // mapping's length caps both so the copy stays inside it. A 50000-byte compressed frame in a
    // 614400-byte buffer copies 50000 bytes.
    const size_t used = std::min<size_t>(buffer.bytesused ? buffer.bytesused : m_format.sizeimage, mapped.length);
    auto sample = std::make_shared<CameraSample>();
    sample->subtype = SubtypeOfV4L2PixelFormat(m_format.pixelformat);
    sample->width = int32_t(m_format.width);
    sample->height = int32_t(m_format.height);
    sample->bytesPerRow = m_format.bytesperline;
    // Widened before multiplying: 12 s and 345678 us become 12345678.
    sample->ptsValue = int64_t(buffer.timestamp.tv_sec) * 1000000 + buffer.timestamp.tv_usec;
    sample->timeScale = 1000000;
    const auto* bytes = static_cast<const uint8_t*>(mapped.start);
    sample->data.assign(bytes, bytes + used);
    // The sinks share one sample and are called with this lock held on the frame thread. A sink
    // must not add or remove outputs from captureOutput(), which would lock again, nor stop the
    // session, which would join its own thread.
    std::lock_guard guard(m_outputsLock);
    for (CameraFrameSink* output : m_outputs) {
        output->captureOutput(sample);
    }
}

} // namespace kestrix
