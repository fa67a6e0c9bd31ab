/*
 * Provides fake pages and a fake browser that let a test see what MainWindowCtrl passes on. Calls
 * end up in counters and lists, and nothing is converted, downloaded or transferred. Each fake has
 * its own blank widget, so a test can tell by address which page is shown. A test calls
 * FakePages::registry(), may add further factories to the result, and gives it to the window; a
 * pointer that is still null afterwards shows that its page was not made.
 */
#pragma once

#include "MainModule/AppEntry/IMediaBrowser.h"
#include "MainModule/AppEntry/MainPageRegistry.h"

#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <memory>

// Pages that record what the main window hands them. The registry's factories hand out the
// objects and a test keeps raw pointers to read them (the window owns them).
class FakeConvertPage : public IConvertPage {
public:
    QWidget* view() override { return &m_view; }
    bool isHasTask() const override { return hasTask; }
    void dataCollectConvertCount() override { ++convertCountSent; }
    // Adds one entry per call, even for an empty list, so a test can tell an empty hand-over from
    // no call.
    void addFilesFromOtherModel(const QStringList& paths) override { queuedPaths << paths; }
    void loadMediaFromMediaBrowers(const QList<std::shared_ptr<MediaAdderInfo>>& infos) override
    {
        browserPicks += int(infos.size());
    }
    void addMediaItemFormDevice(const QList<std::shared_ptr<IM_MediaItem>>& items) override
    {
        // Counts items rather than calls and does not look inside them, so null items are
        // accepted.
        deviceItems += int(items.size());
    }

    bool hasTask = false;
    int convertCountSent = 0;
    QList<QStringList> queuedPaths;
    int browserPicks = 0;
    int deviceItems = 0;

private:
    // The widget is a member, not a heap object, so it has to go with its page: a Qt parent
    // destroyed earlier would try to delete it.
    QWidget m_view;
};

class FakeDownloadPage : public IDownloadPage {
public:
    // One record for both ways of adding: for a playlist, link holds the address of the list's
    // page and entries its items; otherwise entries is empty.
    struct Request {
        QString link;
        QVariantMap params;
        QList<QVariantMap> entries;
        bool playlist = false;
    };
    QWidget* view() override { return &m_view; }
    bool isHasTask() const override { return hasTask; }
    void changeToDownloadingView() override { ++downloadingViewShown; }
    void addMediaDownloadTask(const QString& link, const QVariantMap& params) override
    {
        requests.append({link, params, {}, false});
    }
    void addMediaDownloadTasks(const QList<QVariantMap>& entries, const QString& page,
                               const QVariantMap& params) override
    {
        requests.append({page, params, entries, true});
    }

    bool hasTask = false;
    int downloadingViewShown = 0;
    QList<Request> requests;

private:
    QWidget m_view;
};

class FakeTransferPage : public ITransferPage {
public:
    QWidget* view() override { return &m_view; }
    void addDownloadedItem(const QList<std::shared_ptr<DownloadedItem>>& items) override
    {
        handed += int(items.size());
    }
    void loadMediaFromMediaBrowers(const QList<std::shared_ptr<MediaAdderInfo>>& infos) override
    {
        browserPicks += int(infos.size());
    }

    int handed = 0;
    int browserPicks = 0;

private:
    QWidget m_view;
};

// A media browser that counts what the main window asks of it.
class FakeBrowser : public IMediaBrowser {
public:
    void setDelegate(Delegate* delegate) override { this->delegate = delegate; }
    QWidget* view() override { return &m_view; }
    void refresh() override { ++refreshed; }
    void stopPreview() override { ++previewStops; }

    Delegate* delegate = nullptr;
    int refreshed = 0;
    int previewStops = 0;

private:
    QWidget m_view;
};

// A registry whose pages are fakes; the pointers are filled when the window makes the pages.
struct FakePages {
    FakeConvertPage* convert = nullptr;
    FakeDownloadPage* download = nullptr;
    FakeTransferPage* transfer = nullptr;

    // The factories capture this, so the FakePages object has to stay at its address and outlive
    // the registry and the window made from it.
    MainPageRegistry registry()
    {
        MainPageRegistry pages;
        pages.convert = [this] {
            auto page = std::make_unique<FakeConvertPage>();
            convert = page.get();
            return page;
        };
        pages.download = [this] {
            auto page = std::make_unique<FakeDownloadPage>();
            download = page.get();
            return page;
        };
        pages.transfer = [this] {
            auto page = std::make_unique<FakeTransferPage>();
            transfer = page.get();
            return page;
        };
        return pages;
    }
};
