/*
 * Answers a yes/no question by following an address through its redirects and comparing the final
 * host with a marker host from the Info.plist. A lookup goes from the shared cache to the blocking
 * request and back into the cache. The mutex covers the cache accesses but not the request, so a
 * slow server doesn't hold up callers with other addresses; two threads may therefore ask for the
 * same address at once.
 */
#include "BasicModule/Advertisement/AdvertisementCtrl.h"

#include "BasicModule/DataCollection/GA/GaCollectManager.h"
#include "Basterra/IM_Logger.h"
#include "Foundation/Common/CommonConstants.h"
#include "Foundation/Common/GolobFun.h"
#include "Foundation/Common/InfoPlist.h"
#include "Foundation/Common/SecretRedaction.h"

#include <QHash>
#include <QUrl>

#include <mutex>

namespace {

constexpr int kDefaultTimeoutSeconds = 20;

std::mutex g_cacheMutex;
QHash<QString, bool>& cache()
{
    static QHash<QString, bool> answers;
    return answers;
}

int timeoutMs()
{
    // A missing, unreadable, zero or negative setting gives the default, 20000 ms.
    const int seconds = InfoPlist::valueForKey(kInfoPlistSwitchRequestTimeout).toInt();
    return 1000 * (seconds > 0 ? seconds : kDefaultTimeoutSeconds);
}

} // namespace

bool AdvertisementCtrl::krnSwitchWithURL(const QString& address)
{
    QString error;
    const bool on = krnSwitchWithURLError(address, &error);
    // A failure and a plain "off" both return false; the error text is what tells them apart.
    return error.isEmpty() ? on : true;
}

bool AdvertisementCtrl::krnSwitchWithURLError(const QString& address, QString* error)
{
    if (error) {
        error->clear();
    }
    if (address.isEmpty()) {
        return false;
    }
    {
        std::lock_guard lock(g_cacheMutex);
        const auto found = cache().constFind(address);
        if (found != cache().constEnd()) {
            return found.value();
        }
    }
    const QString final = syncRequestResponseURL(address);
    // Returning before the insert keeps failures out of the cache, so the next call asks again.
    if (final.isNull()) {
        if (error) {
            *error = kRequestError;
        }
        return false;
    }
    const QString marker = InfoPlist::valueForKey(kInfoPlistSwitchMarkerHost).toString();
    // Without the test for an empty marker, a final address that has no host would compare equal
    // and turn the switch on.
    const bool on = !marker.isEmpty() && QUrl(final).host().compare(marker, Qt::CaseInsensitive) == 0;
    std::lock_guard lock(g_cacheMutex);
    cache().insert(address, on);
    return on;
}

QString AdvertisementCtrl::syncRequestResponseURL(const QString& address)
{
    // Escapes characters such as spaces but keeps the URL's own separators: "a b/c" becomes
    // "a%20b/c".
    const QUrl url = QUrl::fromEncoded(QUrl::toPercentEncoding(address, ":/?#[]@!$&'()*+,;=%~"), QUrl::TolerantMode);
    if (!GolobFun::isSecureOrLoopback(url)) {
        IM_Logger::share().logInfo("response:(null) for an address that is not https: %s",
                                   qUtf8Printable(SecretRedaction::forLog(address)));
        return {};
    }
    const GolobFun::FinalUrlAnswer answer = GolobFun::requestFinalUrl(url, timeoutMs());
    IM_Logger::share().logInfo(
        "response:%s",
        qUtf8Printable(answer.status > 0 ? SecretRedaction::forLog(answer.finalUrl) : QStringLiteral("(null)")));
    if (answer.connectionRefused) {
        IM_Logger::share().logDebug("requestError:%s", qUtf8Printable(SecretRedaction::forLog(address)));
        GaCollectManager::shareNewGaCollectManager().sendCollectAction(QStringLiteral("Limitation"),
                                                                       QStringLiteral("NotConnectKRN"));
    }
    // Any HTTP status counts as an answer, even 404, because the caller judges the host alone.
    return answer.status > 0 ? answer.finalUrl : QString();
}
