#pragma once

#include "MainModule/AppEntry/IModulePage.h"

#include <QList>
#include <QStringList>

#include <memory>

class IM_MediaItem;
class MediaAdderInfo;

// The Convert page as the main window uses it.
class IConvertPage : public IModulePage {
public:
    // Sends the conversion count of this run as a usage event (when the main window closes).
    virtual void dataCollectConvertCount() {}
    // Paths handed over by another page; the page loads them when it is next shown.
    virtual void addFilesFromOtherModel(const QStringList& /*paths*/) {}
    // Media the user picked in the media browser.
    virtual void loadMediaFromMediaBrowers(const QList<std::shared_ptr<MediaAdderInfo>>& /*infos*/) {}
    // Media chosen in the device or camcorder import window.
    virtual void addMediaItemFormDevice(const QList<std::shared_ptr<IM_MediaItem>>& /*items*/) {}
};
