#pragma once

#include "Panorel/MediaAdderInfo.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

class MediaLoaderCtr;

// Listener of a media loader sheet, called on the GUI thread; both messages are optional. The
// delegate is not owned and must outlive the sheet's run or destroy the sheet first.
class MediaLoaderCtrDelegate {
public:
    virtual ~MediaLoaderCtrDelegate() = default;
    // The loader started; `files` are the run's sources.
    virtual void mediaLoaderDidStartLoad(MediaLoaderCtr*, const QStringList& /*files*/) {}
    // Exactly once per run of types 0 to 14. `result` holds the loaded items as
    // QVariant::fromValue(std::shared_ptr<IM_MediaItem>) (or image items); empty means none.
    virtual void importFileDidEnd(MediaLoaderCtr*, const QVariantList& /*result*/, const QVariantList& /*cancelFiles*/)
    {
    }
};

// The camcorder import's side of the sheet: which folders are camcorder folders and where they go.
class IAVCHDFolderHandler {
public:
    virtual ~IAVCHDFolderHandler() = default;
    virtual bool isAVCHDFolder(const QString& path) = 0;
    virtual void addAVCHDFolder(const QString& path) = 0;
};
