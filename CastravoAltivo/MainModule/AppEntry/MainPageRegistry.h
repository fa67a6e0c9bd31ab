#pragma once

#include "MainModule/AppEntry/ICameraDeviceManager.h"
#include "MainModule/AppEntry/ICameraWindowController.h"
#include "MainModule/AppEntry/IConvertPage.h"
#include "MainModule/AppEntry/IDeviceMediaLoadWndCtrl.h"
#include "MainModule/AppEntry/IDownloadPage.h"
#include "MainModule/AppEntry/IFeedbackReporter.h"
#include "MainModule/AppEntry/IMediaBrowser.h"
#include "MainModule/AppEntry/IToolboxPage.h"
#include "MainModule/AppEntry/ITransferPage.h"

#include <functional>
#include <memory>

// How the main window makes its pages and its feedback window. The subsystems that build them
// register a factory; a tab whose page is not registered shows an empty themed page, and the
// feedback button stays hidden until a reporter is registered. The import windows and the media
// browser are optional the same way: without them their menu entries and picks do nothing and the
// media-browser window stays empty.
struct MainPageRegistry {
    std::function<std::unique_ptr<IConvertPage>()> convert;
    std::function<std::unique_ptr<IDownloadPage>()> download;
    std::function<std::unique_ptr<ITransferPage>()> transfer;
    std::function<std::unique_ptr<IToolboxPage>()> toolbox;
    std::function<std::unique_ptr<IFeedbackReporter>()> feedback;
    // Made once at window set-up.
    std::function<std::unique_ptr<IDeviceMediaLoadWndCtrl>()> deviceMediaLoadWnd;
    // The shared camcorder hub (not owned; it outlives the window).
    std::function<ICameraDeviceManager*()> cameraDeviceManager;
    // A new progress window for each camcorder loading run.
    std::function<std::unique_ptr<ICameraWindowController>()> cameraWindow;
    // Made once at window set-up.
    std::function<std::unique_ptr<IMediaBrowser>()> mediaBrowser;
};
