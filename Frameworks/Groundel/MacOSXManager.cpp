#include "Groundel/MacOSXManager.h"

bool MacOSXManager::isOsGreaterthanOrEqual(const QString&)
{
    return true;
}
