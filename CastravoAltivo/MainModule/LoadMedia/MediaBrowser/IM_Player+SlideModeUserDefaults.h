#pragma once

#include <QString>

class IM_Player;
class QObject;

// A player whose silent mode follows the user's "GeneralSilentPlayMode" setting. The observation
// lives in the player's extension slot, so it ends with the player or with the end call, whichever
// comes first. GUI thread.
namespace IM_PlayerSlideModeUserDefaults {

inline const QString kObservationSlotKey = QStringLiteral("IM_PlayerSlideModeUserDefaults.observation");

// Sets the silent mode from the setting at once and on every change. `any` is not used. A second
// call replaces the first observation.
void beginAutoEnableSlideMode(IM_Player& player, QObject* any = nullptr);
// Ends exactly the observation the begin call made; the silent mode stays as it is.
void endAudoEnableSlideMode(IM_Player& player, QObject* any = nullptr);
// The observer: for "GeneralSilentPlayMode", the player's silent mode becomes the setting.
void observeValueForKeyPath(IM_Player& player, const QString& key);

} // namespace IM_PlayerSlideModeUserDefaults
