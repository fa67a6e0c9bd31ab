#pragma once

#include "MainModule/AppEntry/IModulePage.h"

// The Transfer page as the main window uses it.
class ITransferPage : public IModulePage {};
