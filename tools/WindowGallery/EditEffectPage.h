#pragma once

#include <QString>

// The edit window on its Effect tab over a colourful clip: the thumbnail browser with an effect
// chosen, changed picture settings shown in the output preview, and the pane at twice its size.
bool renderEditEffectPage(const QString& output);
