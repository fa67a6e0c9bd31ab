#pragma once

#include "MainModule/AppEntry/IModulePage.h"

#include <QList>
#include <QString>
#include <QVariantMap>

// The Download page as the main window uses it.
class IDownloadPage : public IModulePage {
public:
    // Switches the page to its Downloading tab.
    virtual void changeToDownloadingView() {}
    // One link for the downloading list, without the options dialog. `params` holds the download
    // engine's keys "Contents" (bits: 4 audio, 16 playlist), "Quality" (video height) and
    // "Cookies"; empty for none.
    virtual void addMediaDownloadTask(const QString& /*link*/, const QVariantMap& /*params*/) {}
    // The entries of a playlist (each with "Title", "Duration" and "PageUrl" besides its own
    // fields) from the playlist page `page`.
    virtual void addMediaDownloadTasks(const QList<QVariantMap>& /*entries*/, const QString& /*page*/,
                                       const QVariantMap& /*params*/)
    {
    }
};
