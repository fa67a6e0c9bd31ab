/*
 * Turns each counter call into one info line of IM_Logger and keeps no totals; the UTF-8 text
 * passed for %s lives only until that call ends.
 */
#include "Kelvarra/QVHPHelper.h"

#include "Basterra/IM_Logger.h"

QVHPHelper& QVHPHelper::share()
{
    static QVHPHelper helper;
    return helper;
}

void QVHPHelper::autoCreatedIncreaseDataCollect(const QString& key, const QString& value)
{
    IM_Logger::share().logInfo("usage counter %s %s (not sent)", qUtf8Printable(key), qUtf8Printable(value));
}

void QVHPHelper::increaseDataCollect(const QString& key)
{
    IM_Logger::share().logInfo("usage counter %s (not sent)", qUtf8Printable(key));
}
