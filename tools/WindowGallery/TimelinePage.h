#pragma once

#include <QString>

// The trim window's timeline pieces: the time scale at zooms 30 and 304 with its knob, three
// clips (focused with its title, hovered on its right trim zone, trimming with its preview
// flag), a move at rest with its packed flags and the opened gap, and a rubber band.
bool renderTimelinePage(const QString& output);
