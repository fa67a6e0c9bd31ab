/*
 * Makes camera frames and plug events in memory. A running session's thread reads its device's
 * active mode and frame duration on each pass, builds a sample and hands it to the registered
 * outputs on that same thread. Plug events go from connect or disconnect through report into the
 * queue of each started monitor, where next takes them out on the watcher's thread. One backend
 * serves the whole process, so its camera list lasts until setDevices, connect or disconnect
 * changes it. Device, session, outputs, backend and monitor each have their own mutex, none of
 * them recursive.
 */
#include "FakeCameraBackend.h"

#include "ComSupport/CaptureCodes.h"
#include "kestrix/VEC_SUBTYPE.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace kestrix_test {

// The rate is the inverse of the duration: FixedRange(1, 30) gives 30 frames a second and a
// duration of 1/30 s, as both minimum and maximum.
CameraFrameRateRange FixedRange(int64_t numerator, int32_t denominator)
{
    CameraFrameRateRange range;
    range.minFrameRate = range.maxFrameRate = double(denominator) / double(numerator);
    range.minFrameDuration = range.maxFrameDuration = {numerator, denominator};
    return range;
}

CameraFrameRateRange SpanRange(int minRate, int maxRate)
{
    CameraFrameRateRange range;
    range.minFrameRate = minRate;
    range.maxFrameRate = maxRate;
    // Rates and durations run opposite ways: SpanRange(5, 30) has its shortest frame, 1/30 s, at
    // the highest rate and its longest, 1/5 s, at the lowest.
    range.minFrameDuration = {1, maxRate};
    range.maxFrameDuration = {1, minRate};
    return range;
}

CameraDeviceFormat Mode(const char* subtype, int width, int height, std::vector<CameraFrameRateRange> ranges)
{
    // The fifth, zeroed byte ends the string. Exactly four bytes are copied, so a short code has
    // to be padded by the caller, as in "RGB ".
    char text[5] = {};
    std::memcpy(text, subtype, 4);
    return {MakeFourCC(text), width, height, std::move(ranges)};
}

FakeCameraDevice::FakeCameraDevice(std::string name, std::string uniqueID, std::vector<CameraDeviceFormat> formats)
    : m_name(std::move(name)), m_uniqueID(std::move(uniqueID)), m_formats(std::move(formats))
{
}

// Counts holders instead of excluding them: a second caller succeeds at once. The count lets a
// test see whether a configuration lock was given back.
bool FakeCameraDevice::lockForConfiguration()
{
    std::lock_guard guard(m_lock);
    ++m_holders;
    return true;
}

void FakeCameraDevice::unlockForConfiguration()
{
    std::lock_guard guard(m_lock);
    // An unlock without a matching lock is ignored, so the count does not go below zero.
    if (m_holders > 0) {
        --m_holders;
    }
}

int FakeCameraDevice::configurationHolders()
{
    std::lock_guard guard(m_lock);
    return m_holders;
}

void FakeCameraDevice::setActiveFormat(const CameraDeviceFormat& format)
{
    std::lock_guard guard(m_lock);
    m_active = format;
    m_hasActive = true;
}

void FakeCameraDevice::setActiveVideoMinFrameDuration(CameraTime duration)
{
    std::lock_guard guard(m_lock);
    m_duration = duration;
}

// Until a format has been set this returns false and leaves `*format` as the caller had it.
bool FakeCameraDevice::activeFormat(CameraDeviceFormat* format)
{
    std::lock_guard guard(m_lock);
    if (m_hasActive) {
        *format = m_active;
    }
    return m_hasActive;
}

CameraTime FakeCameraDevice::activeVideoMinFrameDuration()
{
    std::lock_guard guard(m_lock);
    return m_duration;
}

FakeCameraSession::FakeCameraSession(std::shared_ptr<FakeCameraDevice> device) : m_device(std::move(device)) {}

FakeCameraSession::~FakeCameraSession()
{
    stopRunning();
}

std::shared_ptr<kestrix::CameraDevice> FakeCameraSession::inputDevice()
{
    std::lock_guard guard(m_lock);
    return m_device;
}

// Stops first and locks afterwards, because stopRunning takes the same mutex. Without a device, a
// later startRunning does nothing.
void FakeCameraSession::removeInput()
{
    stopRunning();
    std::lock_guard guard(m_lock);
    m_device.reset();
}

// Does not look for duplicates: an output added twice gets each sample twice, and one removeOutput
// takes out both entries.
bool FakeCameraSession::addOutput(kestrix::CameraFrameSink* output)
{
    std::lock_guard guard(m_outputsLock);
    m_outputs.push_back(output);
    return true;
}

// The frame thread holds this mutex while it delivers, so once this returns the output is not in a
// call and gets no more samples. For the same reason an output must not add or remove outputs from
// within captureOutput.
void FakeCameraSession::removeOutput(kestrix::CameraFrameSink* output)
{
    std::lock_guard guard(m_outputsLock);
    m_outputs.erase(std::remove(m_outputs.begin(), m_outputs.end(), output), m_outputs.end());
}

size_t FakeCameraSession::outputCount()
{
    std::lock_guard guard(m_outputsLock);
    return m_outputs.size();
}

// Does nothing, and reports nothing, if the session already runs or its camera is missing or
// disconnected; isRunning tells the caller. The flag is set before the thread starts because the
// loop tests it on entry.
void FakeCameraSession::startRunning()
{
    std::lock_guard guard(m_lock);
    if (m_running || !m_device || !m_device->connected) {
        return;
    }
    m_running = true;
    m_thread = std::thread(&FakeCameraSession::frameLoop, this);
}

void FakeCameraSession::stopRunning()
{
    std::lock_guard guard(m_lock);
    m_running = false;
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void FakeCameraSession::frameLoop()
{
    std::shared_ptr<FakeCameraDevice> device;
    {
        std::lock_guard guard(m_lock);
        device = m_device;
    }
    int64_t number = 0;
    int64_t pts = 0;
    while (m_running) {
        CameraDeviceFormat mode;
        device->activeFormat(&mode);
        const CameraTime duration = device->activeVideoMinFrameDuration();
        const int64_t durationUs =
            duration.timescale > 0 ? duration.value * 1000000 / duration.timescale : int64_t(33333);
        // The real wait is kept between 2 and 100 ms so that slow modes don't slow the tests,
        // while time stamps still advance by the full duration: at one frame a second the thread
        // waits 100 ms and the stamp moves on 1000000.
        std::this_thread::sleep_for(std::chrono::microseconds(std::clamp<int64_t>(durationUs, 2000, 100000)));
        // Checked after the sleep, so a silent camera doesn't spin. Neither frame number nor time
        // stamp advances meanwhile.
        if (device->silent) {
            continue;
        }
        auto sample = std::make_shared<kestrix::CameraSample>();
        sample->subtype = device->frameSubtype ? device->frameSubtype.load() : mode.subtype;
        sample->width = device->frameWidth ? device->frameWidth.load() : mode.width;
        sample->height = device->frameHeight ? device->frameHeight.load() : mode.height;
        const int bits = CameraSubtype::BitsOf(sample->subtype);
        // Raised before use, so the first frame is number 1 and its stamp is one duration, not 0.
        ++number;
        pts += std::max<int64_t>(durationUs, 1);
        sample->ptsValue = pts;
        sample->timeScale = 1000000;
        // Zero bits per pixel stands for a compressed subtype, 12 for planar 4:2:0, and the rest
        // are packed. The fill byte wraps after frame 255, though compressed sizes keep growing.
        if (bits == 0) {
            sample->data.assign(size_t(400 + 300 * number), uint8_t(number));
        } else if (bits == 12) {
            // At 160x120 the Y plane takes 19200 bytes and each chroma plane 4800, 28800 in all.
            // The whole buffer is filled with the Y value first, then both chroma planes are
            // overwritten.
            const size_t luma = size_t(sample->width) * size_t(sample->height);
            sample->bytesPerRow = uint64_t(sample->width);
            sample->data.assign(luma * 3 / 2, 0x10);
            std::memset(sample->data.data() + luma, 0x40, luma / 4);
            std::memset(sample->data.data() + luma + luma / 4, 0xC0, luma / 4);
        } else {
            sample->bytesPerRow = uint64_t(sample->width) * uint64_t(bits / 8);
            sample->data.assign(size_t(sample->bytesPerRow) * size_t(sample->height), uint8_t(number));
        }
        // Held through all the deliveries, which removeOutput relies on. The outputs share one
        // sample object rather than getting copies.
        std::lock_guard guard(m_outputsLock);
        for (kestrix::CameraFrameSink* output : m_outputs) {
            output->captureOutput(sample);
        }
    }
}

// A queue between the thread that plugs cameras and the one that watches. The locking order is the
// backend's mutex first, then the monitor's, as in report; taking them the other way round could
// deadlock.
class FakeCameraBackend::Monitor final : public kestrix::CameraDeviceMonitor {
public:
    explicit Monitor(FakeCameraBackend& backend) : m_backend(backend) {}
    ~Monitor() override
    {
        // report pushes under this same mutex, so after this block no event can reach a monitor
        // that is being destroyed.
        std::lock_guard guard(m_backend.m_lock);
        auto& monitors = m_backend.m_monitors;
        monitors.erase(std::remove(monitors.begin(), monitors.end(), this), monitors.end());
    }

    // Events are queued from here on. Cameras already present are not announced and have to be
    // read through devices.
    bool start() override
    {
        std::lock_guard guard(m_backend.m_lock);
        m_backend.m_monitors.push_back(this);
        return true;
    }

    // Returns false both on timeout and after interrupt. An interrupt wins over events still
    // queued, and as the flag is not reset, later calls return false at once.
    bool next(int timeoutMs, kestrix::CameraDeviceEvent* event) override
    {
        std::unique_lock lock(m_lock);
        m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [this] { return m_interrupted || !m_events.empty(); });
        if (m_interrupted || m_events.empty()) {
            return false;
        }
        *event = m_events.front();
        m_events.pop_front();
        return true;
    }

    void interrupt() override
    {
        std::lock_guard guard(m_lock);
        m_interrupted = true;
        m_changed.notify_all();
    }

    void push(kestrix::CameraDeviceEvent event)
    {
        std::lock_guard guard(m_lock);
        m_events.push_back(std::move(event));
        m_changed.notify_all();
    }

private:
    FakeCameraBackend& m_backend;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<kestrix::CameraDeviceEvent> m_events;
    bool m_interrupted = false;
};

FakeCameraBackend& FakeCameraBackend::instance()
{
    static FakeCameraBackend backend;
    return backend;
}

bool FakeCameraBackend::devices(std::vector<std::shared_ptr<kestrix::CameraDevice>>* devices)
{
    std::lock_guard guard(m_lock);
    devices->assign(m_devices.begin(), m_devices.end());
    return true;
}

std::shared_ptr<kestrix::CameraSession>
FakeCameraBackend::createSession(const std::shared_ptr<kestrix::CameraDevice>& device)
{
    // A null device, or one that is not a FakeCameraDevice, gets no session.
    auto fake = std::dynamic_pointer_cast<FakeCameraDevice>(device);
    if (!fake) {
        return nullptr;
    }
    auto session = std::make_shared<FakeCameraSession>(fake);
    std::lock_guard guard(m_lock);
    // Kept as a weak pointer, so the backend doesn't prolong a session's life.
    m_sessions.push_back(session);
    return session;
}

std::unique_ptr<kestrix::CameraDeviceMonitor> FakeCameraBackend::createDeviceMonitor()
{
    return std::make_unique<Monitor>(*this);
}

// Replaces the list without reporting any event, unlike connect and disconnect.
void FakeCameraBackend::setDevices(std::vector<std::shared_ptr<FakeCameraDevice>> devices)
{
    std::lock_guard guard(m_lock);
    m_devices = std::move(devices);
}

void FakeCameraBackend::connect(const std::shared_ptr<FakeCameraDevice>& device)
{
    // The camera is marked and listed before the event goes out, so a watcher that looks it up on
    // arrival finds it. The inner block frees the mutex first, as report takes it again.
    device->connected = true;
    {
        std::lock_guard guard(m_lock);
        m_devices.push_back(device);
    }
    report(1, device);
}

void FakeCameraBackend::disconnect(const std::shared_ptr<FakeCameraDevice>& device)
{
    // Sessions already running are left alone and go on making frames; the flag makes later
    // startRunning calls do nothing.
    device->connected = false;
    {
        std::lock_guard guard(m_lock);
        m_devices.erase(std::remove(m_devices.begin(), m_devices.end(), device), m_devices.end());
    }
    report(0, device);
}

void FakeCameraBackend::report(int event, const std::shared_ptr<FakeCameraDevice>& device)
{
    std::lock_guard guard(m_lock);
    for (Monitor* monitor : m_monitors) {
        monitor->push({event, device});
    }
}

// In order of creation, skipping sessions that are gone. The returned pointers own the sessions,
// so a caller that keeps them keeps the sessions alive.
std::vector<std::shared_ptr<FakeCameraSession>> FakeCameraBackend::sessions()
{
    std::lock_guard guard(m_lock);
    std::vector<std::shared_ptr<FakeCameraSession>> alive;
    for (const auto& session : m_sessions) {
        if (auto locked = session.lock()) {
            alive.push_back(std::move(locked));
        }
    }
    return alive;
}

} // namespace kestrix_test

// Hands out the same instance the tests script, so the code under test sees the cameras they set.
kestrix::CameraBackend& KestrixCameraBackend()
{
    return kestrix_test::FakeCameraBackend::instance();
}
