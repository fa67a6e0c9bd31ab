#include "kestrix/KestrixHelpers.h"

#include <sys/times.h>
#include <unistd.h>

#include <mutex>

namespace {

// One lock for every counter of the process, as the counters' contract says.
std::mutex& counterLock()
{
    static std::mutex lock;
    return lock;
}

template <class T> T addUnderLock(T* count, T delta)
{
    if (!count) {
        return -1;
    }
    std::lock_guard guard(counterLock());
    *count += delta;
    return *count;
}

// Number of bytes after the lead byte, by lead byte; -1 for a byte that cannot start a sequence.
int trailingBytes(uint8_t lead)
{
    if (lead < 0x80) {
        return 0;
    }
    if (lead < 0xC2) {
        return -1; // continuation byte or overlong two-byte lead
    }
    if (lead < 0xE0) {
        return 1;
    }
    if (lead < 0xF0) {
        return 2;
    }
    if (lead < 0xF8) {
        return 3;
    }
    return -1; // five- and six-byte forms are not UTF-8
}

// A well-formed sequence: continuation bytes in 0x80..0xBF and no overlong form. Surrogates and
// values above 0x10FFFF pass here; the caller decides on them.
bool wellFormed(const uint8_t* source, int trailing)
{
    for (int i = 1; i <= trailing; ++i) {
        if ((source[i] & 0xC0) != 0x80) {
            return false;
        }
    }
    if (trailing == 2 && source[0] == 0xE0 && source[1] < 0xA0) {
        return false;
    }
    if (trailing == 3 && source[0] == 0xF0 && source[1] < 0x90) {
        return false;
    }
    return true;
}

constexpr uint32_t kReplacement = 0xFFFD;
constexpr uint32_t kMaxLegal = 0x10FFFF;

} // namespace

extern "C" {

int32_t InterlockedIncrement(int32_t* count)
{
    return addUnderLock<int32_t>(count, 1);
}

int32_t InterlockedDecrement(int32_t* count)
{
    return addUnderLock<int32_t>(count, -1);
}

int64_t InterlockedIncrement64(int64_t* count)
{
    return addUnderLock<int64_t>(count, 1);
}

int64_t InterlockedDecrement64(int64_t* count)
{
    return addUnderLock<int64_t>(count, -1);
}

int ConvertUTF8toUTF32(const uint8_t** sourceStart, const uint8_t* sourceEnd, uint32_t** targetStart,
                       uint32_t* targetEnd, int flags)
{
    int result = conversionOK;
    const uint8_t* source = *sourceStart;
    uint32_t* target = *targetStart;
    while (source < sourceEnd) {
        const int trailing = trailingBytes(*source);
        if (trailing < 0) {
            result = sourceIllegal;
            break;
        }
        if (trailing >= sourceEnd - source) {
            result = sourceExhausted;
            break;
        }
        if (!wellFormed(source, trailing)) {
            result = sourceIllegal;
            break;
        }
        uint32_t ch = trailing == 0 ? *source : uint32_t(*source) & (0x3Fu >> trailing);
        for (int i = 1; i <= trailing; ++i) {
            ch = (ch << 6) | (source[i] & 0x3Fu);
        }
        if (target >= targetEnd) {
            result = targetExhausted;
            break;
        }
        if (ch > kMaxLegal) {
            result = sourceIllegal;
            *target++ = kReplacement;
        } else if (ch >= 0xD800 && ch <= 0xDFFF) {
            if (flags == strictConversion) {
                result = sourceIllegal;
                break;
            }
            *target++ = kReplacement;
        } else {
            *target++ = ch;
        }
        source += trailing + 1;
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

int Char2WChar(const char* text, wchar_t* out, int capacity)
{
    if (!out || capacity < 1) {
        return 0;
    }
    if (!text) {
        out[0] = L'\0';
        return 0;
    }
    const auto* source = reinterpret_cast<const uint8_t*>(text);
    const uint8_t* sourceEnd = source + __builtin_strlen(text) + 1;
    auto* target = reinterpret_cast<uint32_t*>(out);
    ConvertUTF8toUTF32(&source, sourceEnd, &target, reinterpret_cast<uint32_t*>(out) + capacity, lenientConversion);
    // The terminator is the last character converted when everything fitted; otherwise cut.
    int written = int(target - reinterpret_cast<uint32_t*>(out));
    if (written > 0 && out[written - 1] == L'\0') {
        return written - 1;
    }
    if (written == capacity) {
        --written;
    }
    out[written] = L'\0';
    return written;
}

int64_t VAVGetMicrosecond()
{
    struct tms unused {};
    static const long ticksPerSecond = sysconf(_SC_CLK_TCK) > 0 ? sysconf(_SC_CLK_TCK) : 100;
    return int64_t(times(&unused)) * (1000000 / ticksPerSecond);
}
}
