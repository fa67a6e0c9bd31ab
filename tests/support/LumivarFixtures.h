#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class IM_MediaItem;

class LumivarPlayback;

// Clips made once per test run whose pictures carry their own frame number: the luma of frame n
// is 8 × (n mod 32) (full range, so it reads back exactly), 25 fps, 160×120, a key frame every 12
// frames, with a tone whose pitch changes every second. An empty path means ffmpeg failed.
namespace LumivarFixtures {

inline constexpr double kFrame = 0.04;

QString indexedClip(double seconds = 4.0);
// The same picture without sound.
QString indexedSilentClip(double seconds = 2.0);
// A wide (320×90) clip of one colour with sound.
QString wideClip();
// The indexed picture (frame N shows N mod 32) on times off the grid of a zero start: VP9 with
// Opus in WebM (the sound starts the file a few milliseconds before the first picture), and
// H.264 at a variable rate (every third frame 11 ms late) as phones record.
QString indexedWebmClip();
QString indexedVariableRateClip();
// The presentation times of the pictures of `path` as the ffmpeg tool reads them, in seconds
// from the file's start time.
QList<double> pictureTimes(const QString& path);
// 1920x1080 at 30 frames a second with a tone, H.264 (a key frame a second) and AAC, as phones and
// cameras record.
QString fullHdClip(double seconds);
// 160×120, the top left quadrant white and the rest black, 1 s with sound.
QString quadrantClip();
// A file that starts like the indexed clip and is cut short in its middle.
QString truncatedClip();

// The frame number (mod 32) a picture of the indexed clip shows, read at `point` (the centre by
// default); -1 for a null picture.
int indexOf(const QImage& image, QPoint point = QPoint(-1, -1));

// The mean absolute difference per colour channel of two pictures, 0 to 255; 255 when either is
// null or their sizes differ.
double meanDifference(const QImage& a, const QImage& b);

// An item of the file's first program as the probe fills it (a test failure when it cannot).
std::shared_ptr<IM_MediaItem> probed(const QString& path);

// "start+length" of each of the item's kept sections, in seconds.
QStringList sectionsText(const IM_MediaItem& item);

// Runs the event loop until `playback` shows a picture and has nothing pending.
bool waitForPicture(LumivarPlayback& playback, int timeoutMs = 20000);

} // namespace LumivarFixtures
