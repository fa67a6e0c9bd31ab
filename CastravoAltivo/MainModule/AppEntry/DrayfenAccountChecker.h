#pragma once

#include "BasicModule/Preferences/AccountManager/IAccountChecker.h"

#include <QVariantMap>

// The download engine's login check as the account store asks it: each check makes a dispatcher
// of its own on the calling worker thread, asks it, and drops it. Registered with AccountLogin at
// start. Any thread; checks may run side by side.
class DrayfenAccountChecker : public IAccountChecker {
public:
    // `preference` goes to the engine's dispatcher; the application gives none (the download
    // tool beside the executable).
    explicit DrayfenAccountChecker(QVariantMap preference = {});

    int32_t checkAccount(const QString& user, const QString& password, int32_t siteCode) override;

private:
    QVariantMap m_preference;
};
