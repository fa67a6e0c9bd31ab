/*
 * Answers a login check by building a dispatcher from the stored preference map, handing it the
 * credentials and site code, and returning the dispatcher's result code unchanged.
 */
#include "MainModule/AppEntry/DrayfenAccountChecker.h"

#include "Drayfen/Drayfen.h"
#include "Drayfen/QVMediaDownloadTaskDispatcher.h"

#include <utility>

DrayfenAccountChecker::DrayfenAccountChecker(QVariantMap preference) : m_preference(std::move(preference)) {}

int32_t DrayfenAccountChecker::checkAccount(const QString& user, const QString& password, int32_t siteCode)
{
    const std::shared_ptr<QVMediaDownloadTaskDispatcher> dispatcher =
        Drayfen().createMediaDownloadTaskDispatcherWithPreference(m_preference);
    return dispatcher->checkAccount(user, password, siteCode);
}
