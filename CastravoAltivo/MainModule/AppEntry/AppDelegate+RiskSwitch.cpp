/*
 * Answers two remote switches, each asked once per AppDelegate and then remembered. The first is
 * read from the final address a request ends at, fetched on a pool thread while the caller waits;
 * the second comes from AdvertisementCtrl.
 */
#include "BasicModule/Advertisement/AdvertisementCtrl.h"
#include "Basterra/IM_Logger.h"
#include "Foundation/Common/CommonConstants.h"
#include "Foundation/Common/GolobFun.h"
#include "Foundation/Common/InfoPlist.h"
#include "Foundation/Common/SecretRedaction.h"
#include "MainModule/AppEntry/AppDelegate.h"

#include <QThreadPool>
#include <QUrl>

#include <future>

namespace {

constexpr int kRiskTimeoutSeconds = 30;

int riskTimeoutMs()
{
    const int seconds = InfoPlist::valueForKey(kInfoPlistSwitchRequestTimeout).toInt();
    // A missing, unreadable, zero or negative setting falls back to 30 seconds, giving 30000 ms.
    return 1000 * (seconds > 0 ? seconds : kRiskTimeoutSeconds);
}

} // namespace

bool AppDelegate::riskSwitchState()
{
    std::call_once(m_riskOnce, [this] {
        const QString address = InfoPlist::valueForKey(kInfoPlistRiskState).toString();
        if (address.isEmpty()) {
            return; // no switch: nothing is asked
        }
        // The one blocking wait of the start: bounded by the request's own time-out.
        auto answer = std::make_shared<std::promise<QString>>();
        // The promise is shared because std::function needs a copyable callback and a promise can
        // only be moved. A refused address fulfils it before the wait starts.
        std::future<QString> result = answer->get_future();
        krnRequestString(address, [answer](const QString& final) { answer->set_value(final); });
        const QString final = result.get();
        m_riskState = !final.isEmpty() && final.contains(kRiskOnMarker);
    });
    return m_riskState;
}

void AppDelegate::krnRequestString(const QString& address, std::function<void(const QString&)> block)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || !GolobFun::isSecureOrLoopback(url)) {
        IM_Logger::share().logInfo("krnRequestString: refused %s", qUtf8Printable(SecretRedaction::forLog(address)));
        block(GolobFun::kResponseErrorText);
        return;
    }
    // The job outlives this call, so it owns its copies of the address and the callback. The
    // callback then runs on a pool thread, whereas a refusal calls it on the caller's own.
    QThreadPool::globalInstance()->start([url, block = std::move(block)] {
        const GolobFun::FinalUrlAnswer answer = GolobFun::requestFinalUrl(url, riskTimeoutMs());
        IM_Logger::share().logInfo("krnRequestString: %d %s", answer.status,
                                   qUtf8Printable(SecretRedaction::forLog(answer.finalUrl)));
        block(answer.status == 200 ? answer.finalUrl : GolobFun::kResponseErrorText);
    });
}

bool AppDelegate::isAllowRiskCodeImport()
{
    std::call_once(m_importOnce, [this] {
        // Inverted: the switch being on means the import is not allowed.
        m_allowRiskCodeImport =
            !AdvertisementCtrl::krnSwitchWithURL(InfoPlist::valueForKey(kInfoPlistAvoidPatentRiskURL).toString());
    });
    return m_allowRiskCodeImport;
}
