/*
 * Turns settings into an update schedule and passes it to the UpdateChecker it owns; it also opens
 * the product's web pages. The constructor applies the schedule once and then listens for changes
 * of one preference key, which apply it again. The rules are in scheduleFor(), which depends on
 * its arguments alone, while initCheckUpdate() gathers those arguments and hands over the result.
 * A manual check first asks for an automatic save.
 */
#include "BasicModule/ComponentManager/ZTComponentManager.h"

#include "BasicModule/Preferences/PreferencesConstants.h"
#include "Basterra/IM_Logger.h"
#include "Foundation/Common/CommonConstants.h"
#include "Foundation/Common/CommonFunUI.h"
#include "Foundation/Common/InfoPlist.h"
#include "Morrowin/Morrowin.h"
#include "Platform/UserDefaults.h"

#include <exception>

ZTComponentManager& ZTComponentManager::share()
{
    // Never deleted, so code running during program exit can't meet a destroyed object.
    static ZTComponentManager* shared = new ZTComponentManager; // for the whole run
    return *shared;
}

ZTComponentManager::ZTComponentManager()
{
    initCheckUpdate();
    connect(&UserDefaults::standard(), &UserDefaults::valueChanged, this, [this](const QString& key) {
        if (key != KUDKeyGeneralCheckForUpdata) {
            return;
        }
        // Qt doesn't support exceptions that leave a slot, so they end here.
        try {
            initCheckUpdate();
        } catch (const std::exception& error) {
            IM_Logger::share().logError("initCheckUpdate: %s", error.what()); // the old schedule stays
        }
    });
}

// Later rules override earlier ones: first-day default, Info.plist switch, then preference. On the
// first day, with updates allowed and preference 0, the result is automatic and weekly; preference
// 2 in the same situation makes it daily.
ZTComponentManager::Schedule ZTComponentManager::scheduleFor(const QVariant& disableUpdate, int64_t preference,
                                                             const QDateTime& firstOpenDay, const QDateTime& now,
                                                             Schedule current)
{
    Schedule schedule = current;
    // A first start later than `now` gives a negative difference and so counts as the first day
    // too.
    if (firstOpenDay.isValid() && firstOpenDay.secsTo(now) < kDaily) {
        schedule = {true, kWeekly};
    }
    // A missing switch disables checks just as a true one does. The interval is still returned, so
    // it survives while checks are off.
    if (!disableUpdate.isValid() || disableUpdate.toBool()) {
        schedule.automatic = false;
        return schedule;
    }
    if (preference == 1) {
        schedule.automatic = false;
        return schedule;
    }
    // Every preference except 1 turns checks on. A value outside 1 to 4 keeps the interval reached
    // so far, either the current one or the first day's week.
    schedule.automatic = true;
    if (preference == 2) {
        schedule.interval = kDaily;
    } else if (preference == 3) {
        schedule.interval = kWeekly;
    } else if (preference == 4) {
        schedule.interval = kMonthly;
    }
    return schedule;
}

bool ZTComponentManager::disableCheckUpdateModule() const
{
    const QVariant value = InfoPlist::valueForKey(kInfoPlistDisableUpdate);
    // Must stay in step with the same test in scheduleFor().
    return !value.isValid() || value.toBool();
}

void ZTComponentManager::initCheckUpdate()
{
    const UserDefaults& settings = UserDefaults::standard();
    const Schedule schedule = scheduleFor(
        InfoPlist::valueForKey(kInfoPlistDisableUpdate), settings.integerForKey(KUDKeyGeneralCheckForUpdata),
        settings.objectForKey(KUDKeyFirstOpenDay).toDateTime(), QDateTime::currentDateTimeUtc(),
        {m_updater.automaticallyChecksForUpdates(), m_updater.updateCheckInterval()});
    // Each setter plans the timer again, so the plan made by the second call, with both values in
    // place, is the one that holds.
    m_updater.setUpdateCheckInterval(schedule.interval);
    m_updater.setAutomaticallyChecksForUpdates(schedule.automatic);
}

void ZTComponentManager::openCheckUpdates()
{
    checkForUpdates();
}

void ZTComponentManager::checkForUpdates()
{
    // Comes before the check is started; a failed save is logged in the helper and doesn't stop
    // the check.
    autoSaveUpdateReserveHelp();
    m_updater.checkForUpdates();
}

void ZTComponentManager::autoSaveUpdateReserveHelp()
{
    try {
        Morrowin::shared().autoSaveUpdateReserve();
    } catch (const std::exception& error) {
        IM_Logger::share().logError("autoSaveUpdateReserve exception:%s", error.what());
    }
}

void ZTComponentManager::openSupportURL()
{
    // The page methods from here on differ only in the Info.plist key they open.
    CommonFunUI::openMainBundleURLForKey(kInfoPlistSupportURL);
}

void ZTComponentManager::openCustomerServiceURL()
{
    CommonFunUI::openMainBundleURLForKey(kInfoPlistCustomerServiceURL);
}

void ZTComponentManager::openHomePageURL()
{
    CommonFunUI::openMainBundleURLForKey(kInfoPlistHomePageURL);
}

void ZTComponentManager::openHelpOnlineURL()
{
    CommonFunUI::openMainBundleURLForKey(kInfoPlistHelpOnlineURL);
}

void ZTComponentManager::openProductPageURL()
{
    CommonFunUI::openMainBundleURLForKey(kInfoPlistProductPageURL);
}

void ZTComponentManager::openSurveyURL()
{
    CommonFunUI::openMainBundleURLForKey(kInfoPlistSurveyURL);
}

void ZTComponentManager::openNewFeatureRequestURL()
{
    CommonFunUI::openMainBundleURLForKey(kInfoPlistNewFeatureRequestURL);
}

QString ZTComponentManager::supportUrl() const
{
    // Returns the address without opening it; a missing entry gives an empty text.
    return InfoPlist::valueForKey(kInfoPlistSupportURL).toString();
}
