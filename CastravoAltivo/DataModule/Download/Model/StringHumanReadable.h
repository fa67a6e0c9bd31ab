#pragma once

#include <QString>

#include <cstdint>

// Short texts for the rows of the downloading list: downloaded size, speed and time left. Sizes
// and speeds use decimal units (1000, not 1024). Stateless; any thread may call them.
namespace HumanReadable {

// "%.1f" of the largest unit (KB, MB, GB) in which the size is above 1, then the unit; negative
// sizes count as 0. Exactly 1,000,000 bytes is "1000.0 KB".
QString stringWithFilesize(int64_t bytes);

// A whole number of KB, MB or GB per second, rounded at each step, then the unit and "/S";
// MB from about 1.5 MB/s, GB from about 1.5 GB/s.
QString stringWithSpeed(int64_t bytesPerSecond);

// "About 1 hour, 2 minutes, 5 seconds remaining": hours, minutes and seconds in words, zero
// units left out, fractions of a second dropped, negative or non-finite times read as 0.
QString stringWithSecondsRemaining(double seconds);

} // namespace HumanReadable
