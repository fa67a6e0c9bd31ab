#pragma once

#include "MainModule/AppEntry/IConvertPage.h"
#include "MainModule/AppEntry/IDownloadPage.h"
#include "MainModule/AppEntry/IFeedbackReporter.h"
#include "MainModule/AppEntry/IToolboxPage.h"
#include "MainModule/AppEntry/ITransferPage.h"

#include <functional>
#include <memory>

// How the main window makes its pages and its feedback window. The subsystems that build them
// register a factory; a tab whose page is not registered shows an empty themed page, and the
// feedback button stays hidden until a reporter is registered.
struct MainPageRegistry {
    std::function<std::unique_ptr<IConvertPage>()> convert;
    std::function<std::unique_ptr<IDownloadPage>()> download;
    std::function<std::unique_ptr<ITransferPage>()> transfer;
    std::function<std::unique_ptr<IToolboxPage>()> toolbox;
    std::function<std::unique_ptr<IFeedbackReporter>()> feedback;
};
