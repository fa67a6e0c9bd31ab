#pragma once

#include "MainModule/AppEntry/IModulePage.h"

#include <QList>

#include <memory>

class DownloadedItem;
class MediaAdderInfo;

// The Transfer page as the main window uses it.
class ITransferPage : public IModulePage {
public:
    // Appends the items that are not already waiting.
    virtual void addDownloadedItem(const QList<std::shared_ptr<DownloadedItem>>& /*items*/) {}
    // Media picked in the media browser; ignored unless the page's task list is shown.
    virtual void loadMediaFromMediaBrowers(const QList<std::shared_ptr<MediaAdderInfo>>& /*infos*/) {}
};
