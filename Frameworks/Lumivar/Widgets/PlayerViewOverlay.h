#pragma once

class QWidget;

// The overlay call the player framework adds to views: a subview laid over a player's picture.
namespace PlayerViewOverlay {

// Puts `subview` inside `view`, above the picture. `useOpenGL` is accepted for callers and has no
// meaning here (the picture is painted); `needTrack` gives the subview mouse tracking; `display`
// shows it at once (false leaves its visibility to the caller).
void addSubview(QWidget* view, QWidget* subview, bool useOpenGL, bool needTrack, bool display);

} // namespace PlayerViewOverlay
