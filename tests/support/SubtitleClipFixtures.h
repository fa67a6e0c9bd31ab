#pragma once

#include <QString>

// Subtitled clips for the edit window's Subtitle pane, made once per test run.
namespace SubtitleClipFixtures {

// The indexed clip of LumivarFixtures (160×120, 25 fps, 4 s, with its tone) in Matroska with two
// SubRip tracks over the whole clip: track 1, language "eng", shows "ONE"; track 2, language "fre"
// and titled "Commentary", shows "TWO TWO TWO" (a wider text, so the burnt regions differ). Empty
// when ffmpeg failed.
QString twoTrackClip();

// Writes a SubRip file of one cue from 0 to 4 s showing `text`.
bool writeSubRip(const QString& path, const QString& text);

} // namespace SubtitleClipFixtures
