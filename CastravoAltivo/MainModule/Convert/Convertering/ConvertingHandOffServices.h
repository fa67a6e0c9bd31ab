#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class IEffectWindow;
class IMediaPlayerWindow;
class ITrimWindow;
class IVideoCompressWindow;
class QString;
class ThumbnailTarget;

// The windows the converting list hands its rows to, given by whoever builds them; a request
// whose window is not given is logged and does nothing.
struct ConvertingHandOffServices {
    std::function<std::unique_ptr<ITrimWindow>()> createTrimWindow;
    // The edit window opened on a pane (IEffectWindow::kCropPane ...).
    std::function<std::unique_ptr<IEffectWindow>(int32_t pane)> createEffectWindow;
    std::function<std::unique_ptr<IVideoCompressWindow>()> createVideoCompressWindow;
    // The shared player window, not owned; null when there is none.
    std::function<IMediaPlayerWindow*()> sharedPlayerWindow;
    // The shared player window only when it was already made (never makes it); without it the
    // list asks sharedPlayerWindow.
    std::function<IMediaPlayerWindow*()> sharedPlayerWindowIfMade;
    // A thumbnail of a source at `seconds` (ThumbnailCenter, level 0, by default).
    std::function<void(const QString& mediaPath, ThumbnailTarget* target, int64_t seconds)> requestThumbnail;
};
