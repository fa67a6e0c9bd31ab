#pragma once

#include "libtessel/libtessel.h"

#include <QString>
#include <QStringList>

// A copy of the built libtessel.so in a folder of the test's own, loaded by its full path and
// never unloaded (one per test process).
struct TesselCopy {
    QString folder;
    QString error;
    void* handle = nullptr;
    decltype(&CLSIDFromString) clsidFromString = nullptr;
    decltype(&InterlockedIncrement) interlockedIncrement = nullptr;
    decltype(&InterlockedDecrement) interlockedDecrement = nullptr;
    decltype(&QVCreateInstance) createInstance = nullptr;
    const _GUID* iidUnknown = nullptr;
    const _GUID* iidClassFactory = nullptr;

    bool isComplete() const
    {
        return handle && clsidFromString && interlockedIncrement && interlockedDecrement && createInstance &&
               iidUnknown && iidClassFactory;
    }

    // Copies libtessel.so into `folder` (made when missing) and loads the copy.
    static TesselCopy load(const QString& folder);
};

// Copies `source` to `folder`/`name`, making the folder; false when it cannot.
bool copyLibrary(const QString& source, const QString& folder, const QString& name);

// The names `library` exports (nm -D --defined-only), or an empty list with `skipped` set when nm
// cannot be run.
QStringList exportedNames(const QString& library, bool* skipped);
