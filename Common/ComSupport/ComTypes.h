#pragma once

// The basic types of the capture component model: the 16-byte identifier, result codes and the
// export macro. These records cross library boundaries by pointer, so their layout is fixed.

#include <cstddef>
#include <cstdint>

static_assert(sizeof(wchar_t) == 4, "capture paths and log texts are 4-byte wide strings");

// Marks what a capture library exports by name; everything else stays hidden.
#define COM_EXPORT __attribute__((visibility("default")))

// A class or interface identifier in the platform's GUID layout: Data1 to Data3 little-endian
// numbers, Data4 the last eight bytes in text order.
struct _GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
static_assert(sizeof(_GUID) == 16);
static_assert(offsetof(_GUID, Data1) == 0 && offsetof(_GUID, Data2) == 4 && offsetof(_GUID, Data3) == 6 &&
              offsetof(_GUID, Data4) == 8);

typedef _GUID GUID;
typedef _GUID IID;
typedef _GUID CLSID;

inline bool operator==(const _GUID& a, const _GUID& b)
{
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           __builtin_memcmp(a.Data4, b.Data4, sizeof a.Data4) == 0;
}

// Results are signed 32-bit values; negative means failure.
typedef int32_t HRESULT;
typedef uint32_t ULONG;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;                                               // false result of helpers
inline constexpr HRESULT WAIT_TIMEOUT = 258;                                        // a wait ran out of time
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80000004u);         // no such interface
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80000005u);             // null out pointer
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80000008u);                // general failure
inline constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u); // aggregation not supported
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u);

// Milliseconds that mean "wait without limit".
inline constexpr unsigned int INFINITE = 0xFFFFFFFFu;

inline constexpr bool SUCCEEDED(HRESULT hr)
{
    return hr >= 0;
}
inline constexpr bool FAILED(HRESULT hr)
{
    return hr < 0;
}
