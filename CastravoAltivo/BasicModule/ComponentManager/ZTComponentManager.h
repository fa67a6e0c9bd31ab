#pragma once

#include "BasicModule/ComponentManager/UpdateChecker.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>

#include <cstdint>

// The process-wide keeper of the update checker and the product's web pages. It sets how often
// updates are looked for from the preference "GeneralCheckForUpdata" and the Info.plist switch
// "DisableUpdate", again whenever the preference changes. GUI thread.
class ZTComponentManager : public QObject {
    Q_OBJECT
public:
    static constexpr int64_t kDaily = 86400;
    static constexpr int64_t kWeekly = 604800;
    static constexpr int64_t kMonthly = 2592000;

    static ZTComponentManager& share();

    struct Schedule {
        bool automatic = false;
        int64_t interval = kDaily;
        bool operator==(const Schedule&) const = default;
    };
    // The schedule for the Info.plist switch (invalid when missing), the preference, the first
    // start and now, from the checker's `current` one.
    static Schedule scheduleFor(const QVariant& disableUpdate, int64_t preference, const QDateTime& firstOpenDay,
                                const QDateTime& now, Schedule current);

    void initCheckUpdate();
    bool disableCheckUpdateModule() const;
    void openCheckUpdates();
    void checkForUpdates();
    void autoSaveUpdateReserveHelp();

    void openSupportURL();
    void openCustomerServiceURL();
    void openHomePageURL();
    void openHelpOnlineURL();
    void openProductPageURL();
    void openSurveyURL();
    void openNewFeatureRequestURL();
    QString supportUrl() const;

    UpdateChecker& updater() { return m_updater; }

private:
    ZTComponentManager();

    UpdateChecker m_updater;
};
