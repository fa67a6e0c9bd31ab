/*
 * Keeps a map of attached phones by serial and tells a sink when one comes or goes. A monitor
 * thread runs an adb client, collects its device lists and regularly scans USB for MTP phones;
 * both results go to apply, which compares them with the map. start sets the sink before it
 * launches the thread, and stop joins that thread. The map is guarded by m_mutex, while attach and
 * detach reports are made after it is released, on the thread that called apply.
 */
#include "Devorin/AdbBackend.h"

#include "Devorin/AdbDevice.h"
#include "Devorin/AdbParsers.h"

#include "Basterra/IM_Logger.h"
#include "ComSupport/CHandle.h"
#include "Robelka/AdbHelper.h"

#include <QDeadlineTimer>
#include <QProcess>

#include <libudev.h>
#include <sys/prctl.h>

#include <csignal>

#include <chrono>

namespace {

// Also bounds how long the read loop waits before it looks at the stop request again.
constexpr int kReadPollMs = 250;
constexpr int kMtpScanMs = 2000;
constexpr int kRestartDelayMs = 2000;

// Sleeps in 50 ms slices, so that stop() does not have to sit out the whole delay.
void sleepUnlessStopped(const std::stop_token& stop, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!stop.stop_requested() && !deadline.hasExpired()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

} // namespace

AdbBackend::AdbBackend(MtpScanner scanner) : m_scanner(scanner ? std::move(scanner) : &AdbBackend::scanUdevMtpSerials)
{
}

AdbBackend::~AdbBackend()
{
    stop();
}

// A call while the monitor is running changes nothing, not even the sink. Without adb no thread is
// started, so the MTP scan does not run either.
void AdbBackend::start(DeviceBackendSink* sink)
{
    if (m_thread.joinable()) {
        return;
    }
    m_sink = sink;
    if (AdbHelper::adbPath().isEmpty()) {
        IM_Logger::share().logError("adb was not found: Android phones are not looked for (install the adb package).");
        return;
    }
    m_thread = std::jthread([this](std::stop_token stop) { monitor(stop); });
}

// Must not be called from a sink callback made by the monitor: that thread would be joining
// itself. The map is kept, so a later start reports only the differences from it.
void AdbBackend::stop()
{
    if (m_thread.joinable()) {
        m_thread.request_stop();
        m_thread.join();
    }
}

// Each pass of the outer loop is the life of one adb client; the inner loop reads it until it ends
// or a stop is requested.
void AdbBackend::monitor(std::stop_token stop)
{
    while (!stop.stop_requested()) {
        QProcess process;
        process.setProgram(AdbHelper::adbPath());
        process.setArguments({QStringLiteral("track-devices")});
        process.setStandardInputFile(QProcess::nullDevice());
        // The child dies with this thread, also when the process ends without stopping it: a
        // track-devices client left behind would wait for its server forever.
        process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        process.start();
        if (!process.waitForStarted(5000)) {
            IM_Logger::share().logError("adb track-devices could not start: %s", qUtf8Printable(process.errorString()));
            sleepUnlessStopped(stop, kRestartDelayMs);
            continue;
        }
        QByteArray buffer;
        QList<AdbParsers::DeviceState> current;
        // Already expired, so the first pass calls apply even when adb has not sent a list yet.
        QDeadlineTimer nextScan(0);
        while (!stop.stop_requested() && process.state() != QProcess::NotRunning) {
            process.waitForReadyRead(kReadPollMs);
            buffer += process.readAllStandardOutput();
            // Read and dropped, so that error output does not pile up in the process object.
            process.readAllStandardError();
            bool changed = false;
            for (const auto& frame : AdbParsers::takeTrackDevicesFrames(buffer)) {
                // Each frame replaces the list before it, so when one read brings several, the
                // last one counts.
                current = frame;
                changed = true;
            }
            // adb sends nothing about phones it does not see, so the MTP scan needs its own 2 s
            // rhythm. With no new frame, the last adb list is applied again.
            if (changed || nextScan.hasExpired()) {
                apply(current, m_scanner());
                nextScan.setRemainingTime(kMtpScanMs);
            }
        }
        process.kill();
        process.waitForFinished(2000);
        if (stop.stop_requested()) {
            break;
        }
        // The server went (killed, restarted by another tool): what it listed is unknown now.
        IM_Logger::share().logInfo("adb track-devices ended; restarting it");
        // With an empty adb list the phones known through adb are detached; one that still shows
        // MTP comes back at once as a device with an empty state.
        apply({}, m_scanner());
        sleepUnlessStopped(stop, kRestartDelayMs);
    }
}

void AdbBackend::apply(const QList<AdbParsers::DeviceState>& adbDevices, const QStringList& mtpSerials)
{
    QList<std::shared_ptr<IMobileDevice>> attached;
    QList<std::shared_ptr<IMobileDevice>> detached;
    {
        std::lock_guard lock(m_mutex);
        // Serial to adb state, where an empty state marks a phone known through MTP alone. adb's
        // entries go in first and win over an MTP entry with the same serial.
        QHash<QString, QString> wanted;
        for (const auto& entry : adbDevices) {
            wanted.insert(entry.serial, entry.state);
        }
        for (const QString& serial : mtpSerials) {
            if (AdbHelper::isValidSerial(serial) && !wanted.contains(serial)) {
                wanted.insert(serial, QString()); // an MTP phone adb does not see
            }
        }
        for (auto it = m_devices.begin(); it != m_devices.end();) {
            const auto found = wanted.constFind(it.key());
            // A phone whose debugging came on is a new device for adb: replace the MTP one.
            if (found == wanted.cend() || (it.value()->adbState().isEmpty() != found->isEmpty())) {
                detached.append(it.value());
                it = m_devices.erase(it);
            } else {
                // Between two non-empty states, such as "unauthorized" and "device", the same
                // object stays and only its state changes.
                it.value()->setAdbState(*found);
                ++it;
            }
        }
        // Serials erased above for a change between MTP and adb are missing from the map by now,
        // so they get a fresh device here.
        for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
            if (!m_devices.contains(it.key())) {
                auto device = std::make_shared<AdbDevice>(it.key(), it.value());
                m_devices.insert(it.key(), device);
                attached.append(device);
            }
        }
    }
    // Detached devices are reported first: a replaced phone has the same serial in both lists and
    // must be seen to leave before it returns.
    for (const auto& device : detached) {
        std::static_pointer_cast<AdbDevice>(device)->markRemoved();
        if (m_sink) {
            m_sink->deviceDetached(device);
        }
    }
    for (const auto& device : attached) {
        if (m_sink) {
            m_sink->deviceAttached(device);
        }
    }
}

// Gives an empty list when udev cannot be opened. The handles release the udev objects on every
// way out.
QStringList AdbBackend::scanUdevMtpSerials()
{
    QStringList serials;
    CHandle<udev, udev_unref> context(udev_new());
    if (!context) {
        return serials;
    }
    CHandle<udev_enumerate, udev_enumerate_unref> enumerate(udev_enumerate_new(context.get()));
    if (!enumerate) {
        return serials;
    }
    // The MTP name belongs to a USB interface, not to the device, so interfaces are listed here
    // and the serial is taken from the parent.
    udev_enumerate_add_match_subsystem(enumerate.get(), "usb");
    udev_enumerate_add_match_property(enumerate.get(), "DEVTYPE", "usb_interface");
    udev_enumerate_scan_devices(enumerate.get());
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get()))
    {
        CHandle<udev_device, udev_device_unref> interface(
            udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(entry)));
        if (!interface) {
            continue;
        }
        const char* name = udev_device_get_sysattr_value(interface.get(), "interface");
        if (!name || !QByteArray(name).contains("MTP")) {
            continue;
        }
        // The parent is owned by the child.
        udev_device* usb = udev_device_get_parent_with_subsystem_devtype(interface.get(), "usb", "usb_device");
        const char* serial = usb ? udev_device_get_sysattr_value(usb, "serial") : nullptr;
        // A phone can have several matching interfaces but is listed once; a missing or invalid
        // serial is dropped.
        if (serial && AdbHelper::isValidSerial(QString::fromUtf8(serial)) &&
            !serials.contains(QString::fromUtf8(serial))) {
            serials.append(QString::fromUtf8(serial));
        }
    }
    return serials;
}
