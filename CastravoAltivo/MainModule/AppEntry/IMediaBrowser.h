#pragma once

#include <QList>

#include <memory>

class MediaAdderInfo;
class QWidget;

// The media-browser host as the main window uses it. GUI thread.
class IMediaBrowser {
public:
    class Delegate {
    public:
        virtual ~Delegate() = default;
        // The media the user picked.
        virtual void importMediasFromMediaBrowers(const QList<std::shared_ptr<MediaAdderInfo>>& items) = 0;
    };

    virtual ~IMediaBrowser() = default;
    // Not owned.
    virtual void setDelegate(Delegate* delegate) = 0;
    // The browser's view, owned by the host.
    virtual QWidget* view() = 0;
    // Re-applies the theme.
    virtual void refresh() = 0;
    virtual void stopPreview() = 0;
};
