/*
 * Ties a player's silent mode to one user setting through a connection to the settings object. The
 * connection handle is kept in the player's extension slot, where a second begin or the end call
 * finds it. The first value and later changes go through the same observer, which filters by key.
 */
#include "MainModule/LoadMedia/MediaBrowser/IM_Player+SlideModeUserDefaults.h"

#include "BasicModule/Preferences/PreferencesConstants.h"
#include "Lumivar/Widgets/IM_Player.h"
#include "Platform/UserDefaults.h"

#include "Basterra/IM_Logger.h"

#include <QMetaObject>
#include <QVariant>

#include <exception>

namespace IM_PlayerSlideModeUserDefaults {

void beginAutoEnableSlideMode(IM_Player& player, QObject*)
{
    // Dropping the earlier connection first keeps one change from being applied twice after a
    // second begin.
    endAudoEnableSlideMode(player);
    IM_Player* observed = &player;
    const QMetaObject::Connection connection =
        QObject::connect(&UserDefaults::standard(), &UserDefaults::valueChanged, observed,
                         [observed](const QString& key) { observeValueForKeyPath(*observed, key); });
    player.extensionSlot().insert(kObservationSlotKey, QVariant::fromValue(connection));
    // The signal reports only later changes, so the current value is applied by hand.
    observeValueForKeyPath(player, KUDKeyGeneralSilentPlayMode);
}

void endAudoEnableSlideMode(IM_Player& player, QObject*)
{
    // Taking the handle also empties the slot, so a second end call finds nothing to disconnect.
    const QVariant slot = player.extensionSlot().take(kObservationSlotKey);
    if (slot.isValid()) {
        QObject::disconnect(slot.value<QMetaObject::Connection>());
    }
}

void observeValueForKeyPath(IM_Player& player, const QString& key)
{
    if (key != KUDKeyGeneralSilentPlayMode) {
        return;
    }
    try {
        player.setSilentMode(UserDefaults::standard().boolForKey(KUDKeyGeneralSilentPlayMode));
    } catch (const std::exception& error) {
        IM_Logger::share().logError("silent play mode not applied: %s", error.what());
    }
}

} // namespace IM_PlayerSlideModeUserDefaults
