#pragma once

#include <QString>

class IM_Player;

// Told once for every file or item a player opens, when the open ends: `error` is empty on
// success, else a sentence saying what failed. GUI thread, from the event loop. A later open
// before the first ends replaces it: only the later one is reported. Not owned.
class IM_PlayerLoadDelegate {
public:
    virtual ~IM_PlayerLoadDelegate() = default;
    virtual void playerDidLoadFile(IM_Player* player, const QString& error) = 0;
};
