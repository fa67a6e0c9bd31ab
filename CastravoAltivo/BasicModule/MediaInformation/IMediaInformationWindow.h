#pragma once

#include <QRect>

#include <functional>
#include <memory>

class IM_MediaItem;

// What the converting list asks of the media information window. GUI thread. The list makes one
// window on first use (make()) and keeps it; each showing fills it from scratch.
class IMediaInformationWindow {
public:
    virtual ~IMediaInformationWindow() = default;

    // Shows what the probe found for `item` in a modal window centred on `parentRect` (the
    // caller's window frame in screen coordinates; all zeros centres it on the screen) and
    // returns when the user closes it. The item is kept only while the window is shown.
    virtual void showInformation(const std::shared_ptr<IM_MediaItem>& item, const QRect& parentRect) = 0;

    // The factory's window when one is set (tests), else the real window.
    using Factory = std::function<std::unique_ptr<IMediaInformationWindow>()>;
    static void setFactory(Factory factory);
    static std::unique_ptr<IMediaInformationWindow> make();
};
