/*
 * Logs a line when a debug window is destroyed, nothing more.
 */
#include "MainModule/MediaPlayer/Modal/DebugWindow.h"

#include "Basterra/IM_Logger.h"

DebugWindow::~DebugWindow()
{
    IM_Logger::share().logInfo("Debug window dealloced......");
}
