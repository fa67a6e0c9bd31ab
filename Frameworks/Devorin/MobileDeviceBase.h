#pragma once

#include "Devorin/IMobileDevice.h"
#include "Devorin/MobileDeviceDelegate.h"

#include <QString>

#include <atomic>
#include <mutex>

// What every backend's device shares: the connection status, the removal flag, the delegate and
// the pending `waitReady`. A backend implements `attemptConnection` and the managers. Any thread.
class MobileDeviceBase : public IMobileDevice, public std::enable_shared_from_this<MobileDeviceBase> {
public:
    uint64_t connectionStatus() const override { return m_status.load(); }
    bool IsDeviceRemoved() const override { return m_removed.load(); }
    // Begin, the attempt, connected (when it did), end: every attempt ends with its callback.
    void connect() override;
    void setDeviceDelegate(MobileDeviceDelegate* delegate) override;
    void waitReady(int32_t kind, const std::any& userState,
                   std::function<bool(const std::any& userState)> handler) override;
    uint64_t WriteSDCardStyle() const override { return m_writeStyle.load(); }
    void setWriteSDCardStyle(uint64_t style) override { m_writeStyle.store(style); }

    // Why the last attempt failed; empty after a success.
    QString lastError() const;

    // From the backend: the device went away (the delegate hears it once).
    void markRemoved();
    // From the backend: the device may now connect; a pending `waitReady` handler runs.
    void notifyReady();

protected:
    // The blocking attempt: answers the new status, and a sentence in `error` when it failed.
    virtual uint64_t attemptConnection(QString& error) = 0;
    void setConnectionStatus(uint64_t status) { m_status.store(status); }
    MobileDeviceDelegate* delegate() const;

private:
    std::atomic<uint64_t> m_status{DeviceConnectionNone};
    std::atomic<bool> m_removed{false};
    std::atomic<uint64_t> m_writeStyle{1};
    mutable std::mutex m_mutex;
    // Serialises attempts: two callers never connect one device at once.
    std::mutex m_connectMutex;
    MobileDeviceDelegate* m_delegate = nullptr;
    QString m_lastError;
    std::function<bool(const std::any&)> m_readyHandler;
    std::any m_readyUserState;
    uint64_t m_readyGeneration = 0;
};
