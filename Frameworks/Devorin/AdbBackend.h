#pragma once

#include "Devorin/DeviceBackend.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class AdbDevice;
namespace AdbParsers {
struct DeviceState;
}

// Android phones: `adb track-devices` read on a monitor thread (restarted when the adb server
// goes), plus phones that show an MTP interface on USB but that adb does not list (debugging
// off). A missing adb turns this backend off with one log line.
class AdbBackend : public DeviceBackend {
public:
    // Serials of USB devices with an MTP interface; the default reads udev.
    using MtpScanner = std::function<QStringList()>;

    explicit AdbBackend(MtpScanner scanner = {});
    ~AdbBackend() override;

    void start(DeviceBackendSink* sink) override;
    void stop() override;

    // Where `apply` reports, without starting the monitor (tests drive `apply` themselves).
    void setSink(DeviceBackendSink* sink) { m_sink = sink; }
    // Brings the known devices in line with one adb list and one MTP scan (the monitor calls it;
    // public so tests can drive it).
    void apply(const QList<AdbParsers::DeviceState>& adbDevices, const QStringList& mtpSerials);

    // The USB devices udev lists with an interface named like "MTP".
    static QStringList scanUdevMtpSerials();

private:
    void monitor(std::stop_token stop);

    MtpScanner m_scanner;
    DeviceBackendSink* m_sink = nullptr;
    std::mutex m_mutex;
    QHash<QString, std::shared_ptr<AdbDevice>> m_devices;
    QStringList m_lastMtp;
    std::jthread m_thread;
};
