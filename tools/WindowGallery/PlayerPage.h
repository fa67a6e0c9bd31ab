#pragma once

#include <QString>

// The player window playing a clip (bar, times, volume), with its subtitle menu open, and in its
// standby, music, error, connecting, loading and converting looks.
bool renderPlayerPage(const QString& output);
