#pragma once

#include <QString>

// The GIF maker with a clip loaded, with photos, busy preparing photos and making a GIF, to `output`.
bool renderGifMakerPage(const QString& output);
