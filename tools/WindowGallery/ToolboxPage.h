#pragma once

#include <QString>

// The Toolbox page with the remote switch off and on, with a hovered and a pressed tile, to
// `output`.
bool renderToolboxPage(const QString& output);
// The VR converter idle with a file chosen, converting, and done, to `output`.
bool renderVRConverterPage(const QString& output);
// The metadata editor: the file editor with a movie's tags, the item editor of a TV show with
// search results, and the busy overlay, to `output`.
bool renderMetaDataEditorPage(const QString& output);
