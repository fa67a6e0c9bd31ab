#pragma once

#include <QString>
#include <QStringList>

// Media made once per test run for the framework's tests (cached beside the shared fixtures).
// An empty path means a tool failed; the reason is printed.
namespace QuestrelFixtures {

// MKV: 160×120 video, audio tracks "eng" and "fre", a SubRip track "ger".
QString twoAudioOneSubtitle();
// MP4 whose display matrix turns the picture 90° counter-clockwise (ffprobe: "rotation of 90.00
// degrees"), shown 120×160.
QString rotated();
// MP3 with tags and an attached cover picture (64×64).
QString withCover();
// A DVD folder (with VIDEO_TS) of two PAL titles: 2 s with a chapter at 1 s, 16:9; 1 s, 4:3.
QString dvdFolder();
// The same disc as an ISO image with volume name "TESTDISC".
QString dvdImage();

// The same layout with titles of 4 s and 3.5 s, long enough to pass the loader sheet's 3 s rule,
// and its image.
QString longTitlesDvdFolder();
QString longTitlesDvdImage();

// A disc folder of two title sets of one title each (4 s and 3.5 s), and the same disc copied with
// every name in lower case ("video_ts/vts_01_1.vob"), as a disc mounted with default options
// shows it.
QString twoTitleSetDvdFolder();
QString lowerCaseTwoTitleSetDvdFolder();

// Runs `program` with `arguments` in `folder`; false with the reason printed.
bool run(const QString& program, const QStringList& arguments, const QString& folder = QString());

} // namespace QuestrelFixtures
