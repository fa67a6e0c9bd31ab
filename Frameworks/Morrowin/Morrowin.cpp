/*
 * Provides one shared object whose call only writes a log line and saves nothing.
 */
#include "Morrowin/Morrowin.h"

#include "Basterra/IM_Logger.h"

Morrowin& Morrowin::shared()
{
    static Morrowin shared;
    return shared;
}

void Morrowin::autoSaveUpdateReserve()
{
    IM_Logger::share().logInfo("autoSaveUpdateReserve: nothing to save, the package manager updates the program");
}
