#include "Devorin/Devorin.h"

#include "Devorin/AdbBackend.h"
#include "Devorin/IosBackend.h"
#include "Devorin/MobileDeviceMgr.h"

IMobileDeviceMgr& Devorin::defaultManager()
{
    static MobileDeviceMgr* manager = [] {
        std::vector<std::unique_ptr<DeviceBackend>> backends;
        backends.push_back(std::make_unique<AdbBackend>());
        backends.push_back(std::make_unique<IosBackend>());
        // Never freed: listeners and device threads may still run while the process ends.
        auto* m = new MobileDeviceMgr(std::move(backends));
        m->start();
        return m;
    }();
    return *manager;
}
