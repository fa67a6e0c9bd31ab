/*
 * Creates the process's single device manager on first request, hands it its Android and iOS
 * backends and starts it; both functions share one pointer under a mutex.
 */
#include "Devorin/Devorin.h"

#include "Devorin/AdbBackend.h"
#include "Devorin/IosBackend.h"
#include "Devorin/MobileDeviceMgr.h"

#include <mutex>

namespace {

std::mutex managerMutex;
// Never freed: listeners and device threads may still run while the process ends.
MobileDeviceMgr* manager = nullptr;

} // namespace

IMobileDeviceMgr& Devorin::defaultManager()
{
    std::lock_guard lock(managerMutex);
    if (!manager) {
        std::vector<std::unique_ptr<DeviceBackend>> backends;
        backends.push_back(std::make_unique<AdbBackend>());
        backends.push_back(std::make_unique<IosBackend>());
        manager = new MobileDeviceMgr(std::move(backends));
        manager->start();
    }
    return *manager;
}

void Devorin::stopDefaultManager()
{
    // The pointer is copied under the lock and stopped outside it, so a slow shutdown does not
    // block defaultManager callers.
    MobileDeviceMgr* started = nullptr;
    {
        std::lock_guard lock(managerMutex);
        started = manager;
    }
    if (started) {
        started->stop();
    }
}
