/*
 * Turns usbmuxd hotplug events into IosDevice objects and reports them to the sink. The library's
 * callback reaches the subscribed backend through a process-wide pointer; deviceEvent then checks
 * the identifier, updates the table of attached devices under m_mutex, and calls the sink after
 * releasing it.
 */
#include "Devorin/IosBackend.h"

#include "Devorin/IosDevice.h"

#include "Basterra/IM_Logger.h"

#include <libimobiledevice/libimobiledevice.h>

namespace {

// The library has one subscription per process.
IosBackend* g_subscriber = nullptr;
std::mutex g_subscriberMutex;

void onEvent(const idevice_event_t* event, void*)
{
    if (!event || !event->udid || event->conn_type != CONNECTION_USBMUXD) {
        return;
    }
    if (event->event != IDEVICE_DEVICE_ADD && event->event != IDEVICE_DEVICE_REMOVE) {
        return;
    }
    // Held for the whole delivery, so stop, and with it the destructor, waits until an event under
    // way has left the backend.
    std::lock_guard lock(g_subscriberMutex);
    if (g_subscriber) {
        g_subscriber->deviceEvent(QString::fromUtf8(event->udid), event->event == IDEVICE_DEVICE_ADD);
    }
}

// Accepts 1 to 64 ASCII letters, digits and hyphens. The 0x7f test is needed because
// isLetterOrNumber also accepts letters of other scripts.
bool isValidUdid(const QString& udid)
{
    if (udid.isEmpty() || udid.size() > 64) {
        return false;
    }
    for (const QChar c : udid) {
        if (!c.isLetterOrNumber() || c.unicode() > 0x7f) {
            if (c != QLatin1Char('-')) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

IosBackend::~IosBackend()
{
    stop();
}

void IosBackend::start(DeviceBackendSink* sink)
{
    {
        std::lock_guard lock(m_mutex);
        m_sink = sink;
    }
    std::lock_guard lock(g_subscriberMutex);
    if (g_subscriber) {
        return;
    }
    g_subscriber = this;
    if (idevice_event_subscribe(&onEvent, nullptr) != IDEVICE_E_SUCCESS) {
        g_subscriber = nullptr;
        IM_Logger::share().logError("usbmuxd could not be reached: iOS devices are not looked for.");
        return;
    }
    m_subscribed = true;
}

void IosBackend::stop()
{
    // Unsubscribing comes before taking the mutex: a callback may be waiting for it in onEvent,
    // and waiting for that callback with the mutex held would deadlock.
    if (m_subscribed) {
        idevice_event_unsubscribe();
        m_subscribed = false;
    }
    std::lock_guard lock(g_subscriberMutex);
    if (g_subscriber == this) {
        g_subscriber = nullptr;
    }
}

void IosBackend::deviceEvent(const QString& udid, bool added)
{
    if (!isValidUdid(udid)) {
        IM_Logger::share().logError("usbmuxd reported a device identifier of unknown shape; skipped");
        return;
    }
    std::shared_ptr<IosDevice> device;
    DeviceBackendSink* sink = nullptr;
    {
        std::lock_guard lock(m_mutex);
        sink = m_sink;
        if (added) {
            if (m_devices.contains(udid)) {
                return;
            }
            device = std::make_shared<IosDevice>(udid);
            m_devices.insert(udid, device);
        } else {
            // An unknown identifier yields null and the event is dropped below.
            device = m_devices.take(udid);
        }
    }
    if (!device || !sink) {
        return;
    }
    if (added) {
        sink->deviceAttached(device);
    } else {
        // Marked first, so the sink's listeners already see the device as removed.
        device->markRemoved();
        sink->deviceDetached(device);
    }
}
