#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

// Whole numbers from the double arithmetic of sizes and rates: out-of-range values are clamped to
// the type's limits and non-finite ones give 0, so a huge file or a zero length never wraps round.
namespace ConverterNumbers {

inline int32_t clampToInt32(double value)
{
    if (!std::isfinite(value)) {
        return 0;
    }
    return int32_t(
        std::clamp(value, double(std::numeric_limits<int32_t>::min()), double(std::numeric_limits<int32_t>::max())));
}

inline int64_t clampToInt64(double value)
{
    if (!std::isfinite(value)) {
        return 0;
    }
    return int64_t(
        std::clamp(value, double(std::numeric_limits<int64_t>::min()), double(std::numeric_limits<int64_t>::max())));
}

} // namespace ConverterNumbers
