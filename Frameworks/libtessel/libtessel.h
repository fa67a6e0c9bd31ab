#pragma once

// libtessel: the component runtime shared by the capture libraries (libkestrix carries its own
// counters and identifiers). A shared library, libtessel.so, installed in lib/ beside the capture
// libraries; they link it through the run path $ORIGIN, and the engine also loads it by file.
// Every export has C linkage. All functions may be called from any thread.

#include "ComSupport/ComTypes.h"

#include <cstdint>

#define TESSEL_EXPORT __attribute__((visibility("default")))

class IUnknown;

extern "C" {

// Parses an identifier text "F321BC22-5F44-4481-9888-F423EBCE0ACB" (letters in either case, also
// accepted inside one pair of braces) into the 16-byte GUID layout. `out` is zeroed first and stays
// zero when the text is refused. 0 on success, 0x80000008 for a refused text, 0x80000005 for a null
// argument.
TESSEL_EXPORT HRESULT CLSIDFromString(const wchar_t* text, _GUID* out);

// Atomic +1 / -1 of a 32-bit count; answers the new value (0: no reference left).
TESSEL_EXPORT int32_t InterlockedIncrement(int32_t* count);
TESSEL_EXPORT int32_t InterlockedDecrement(int32_t* count);

TESSEL_EXPORT extern const _GUID IID_IUnknown;      // 00000000-0000-0000-C000-000000000046
TESSEL_EXPORT extern const _GUID IID_IClassFactory; // 00000001-0000-0000-C000-000000000046

// Creates an object of one of the five registered capture classes and answers interface `iid` of
// it in `out`, holding one reference. The class's library is loaded by its fixed file name from
// the folder libtessel itself was loaded from, never through a search path. `out` is set to null
// before anything else and stays null on failure. Answers 0x80000005 for a null `out`, 0x80040111
// for a class that is not registered or whose library is missing or exports no DllGetClassObject,
// else the result of the library's DllGetClassObject or of the factory's CreateInstance. `context`
// is not read. A loaded library stays loaded for the life of the process.
TESSEL_EXPORT HRESULT QVCreateInstance(const _GUID& clsid, IUnknown* outer, uint32_t context, const _GUID& iid,
                                       void** out);
}
