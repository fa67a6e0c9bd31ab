#pragma once

#include "MainModule/AppEntry/IModulePage.h"

// The Download page as the main window uses it.
class IDownloadPage : public IModulePage {};
