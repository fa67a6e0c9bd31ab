/*
 * Turns byte counts, speeds and remaining times into translated display text. Each function first
 * clamps bad input to 0, then picks the units; the words come from the "HumanReadable" translation
 * context.
 */
#include "DataModule/Download/Model/StringHumanReadable.h"

#include <QCoreApplication>
#include <QStringList>

#include <cmath>

namespace {

QString unit(const char* name)
{
    return QCoreApplication::translate("HumanReadable", name);
}

QString countedUnit(int64_t count, const char* one, const char* many)
{
    // The singular text has no %1, so the count is filled in only for the plural, which also
    // serves 0.
    return count == 1 ? QCoreApplication::translate("HumanReadable", one)
                      : QCoreApplication::translate("HumanReadable", many).arg(count);
}

} // namespace

namespace HumanReadable {

QString stringWithFilesize(int64_t bytes)
{
    const double b = bytes < 0 ? 0.0 : double(bytes);
    const double mb = b / 1000.0 / 1000.0;
    const double gb = mb / 1000.0;
    if (gb > 1.0) {
        // QString::asprintf reads %s as UTF-8, hence qUtf8Printable for translated units.
        return QString::asprintf("%.1f %s", gb, qUtf8Printable(unit("GB")));
    }
    if (mb > 1.0) {
        return QString::asprintf("%.1f %s", mb, qUtf8Printable(unit("MB")));
    }
    return QString::asprintf("%.1f %s", b / 1000.0, qUtf8Printable(unit("KB")));
}

QString stringWithSpeed(int64_t bytesPerSecond)
{
    const double b = bytesPerSecond < 0 ? 0.0 : double(bytesPerSecond);
    // Each unit is rounded from the one before: 1,499,500 gives k = 1500, then m = 2, shown as "2
    // MB/S", while 1,499,499 gives k = 1499 and m = 1, shown as "1499 KB/S".
    const auto k = static_cast<long long>(b / 1000.0 + 0.5);
    const auto m = static_cast<long long>(double(k) / 1000.0 + 0.5);
    const auto g = static_cast<long long>(double(m) / 1000.0 + 0.5);
    if (g >= 2) {
        return QString::asprintf("%lld %s/S", g, qUtf8Printable(unit("GB")));
    }
    if (m >= 2) {
        return QString::asprintf("%lld %s/S", m, qUtf8Printable(unit("MB")));
    }
    return QString::asprintf("%lld %s/S", k, qUtf8Printable(unit("KB")));
}

QString stringWithSecondsRemaining(double seconds)
{
    // The finite check comes before the cast, since converting NaN or infinity to an integer is
    // undefined.
    const int64_t total = (std::isfinite(seconds) && seconds > 0) ? int64_t(seconds) : 0;
    const int64_t hours = total / 3600;
    const int64_t minutes = (total / 60) % 60;
    const int64_t secs = total % 60;

    QStringList parts;
    if (hours > 0) {
        parts.append(countedUnit(hours, "1 hour", "%1 hours"));
    }
    if (minutes > 0) {
        parts.append(countedUnit(minutes, "1 minute", "%1 minutes"));
    }
    // The empty check keeps "0 seconds" when nothing else was added; 3600 gives just "1 hour".
    if (secs > 0 || parts.isEmpty()) {
        parts.append(countedUnit(secs, "1 second", "%1 seconds"));
    }
    return QCoreApplication::translate("HumanReadable", "About %1 remaining").arg(parts.join(QStringLiteral(", ")));
}

} // namespace HumanReadable
