#pragma once

class IM_Player;

// What a player reports to the object driving it. Every method is called on the GUI thread,
// from the event loop (never from inside the player call that caused it), whatever thread the
// decoders run on. Per play: playerDidStartPlay, then playerDidChangedProgress (at most every
// 40 ms, and once more for the last position), then playerDidStop once at the end of the item
// (of its last section in trim-joined mode) or after `stop`. The delegate is not owned; clear it
// before it goes.
class IM_PlayerDelegate {
public:
    virtual ~IM_PlayerDelegate() = default;
    virtual void playerDidStartPlay(IM_Player* /*player*/) {}
    virtual void playerDidChangedProgress(IM_Player* /*player*/) {}
    virtual void playerDidStop(IM_Player* /*player*/) {}
    // The player's view was made (again): overlays must be added to the new one.
    virtual void playerViewDidRecreate(IM_Player* /*player*/) {}
};
