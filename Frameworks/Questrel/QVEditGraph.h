#pragma once

#include <QSize>
#include <QString>

#include <cstdint>

class IM_MediaItem;
class TrimSection;
struct tagExternalSubtitle;

// What the description is built for.
struct QVEditGraphOptions {
    QSize outputSize;                     // the output picture, even sizes
    const TrimSection* section = nullptr; // null: the whole source
    QString pixelFormat = QStringLiteral("yuv420p");
    QString effectFilter;      // libavfilter text of the item's effect (from the effect catalogue); empty: none
    bool burnSubtitles = true; // text subtitles are burnt in with the subtitles filter
    // The decoded sound's sample rate, in which the resampler counts the section's first sample
    // (0: taken to be the output rate).
    int32_t inputSampleRate = 0;
};

// The libavfilter descriptions of an item's edits, shared by the preview player and the
// conversion engine so that both show the same picture. Inputs are in source time (the cut is
// the trim filter); rebasing is the caller's, after the sink. Bitmap subtitles and watermarks need
// a second input and are overlaid by the caller. Any thread; reads the item only.
namespace QVEditGraph {

// Comma-separated video filters in the order: section, deinterlace, source turn and aspect, crop,
// player turn and flips, colour, enhance, effect, resize mode, text subtitle, 2D to 3D, pixel format.
QString videoFilter(const IM_MediaItem& item, const QVEditGraphOptions& options);
// Audio filters: section, resampling to `sampleRate` and `channels` (1, 2, 6), volume, padding to
// the section's length.
QString audioFilter(const IM_MediaItem& item, const QVEditGraphOptions& options, int32_t sampleRate, int32_t channels);
// The sound file that replaces every sound track of the item in its output: its replacement path
// when the item does not keep its own sound and the file exists; empty otherwise.
QString replacementAudio(const IM_MediaItem& item);
// The stream id of the internal bitmap subtitle (DVD, PGS) to lay over the picture; -1 when none
// is chosen, or the choice is text (the video filter draws those) or an external file.
int bitmapSubtitleStreamId(const IM_MediaItem& item);
// The subtitles filter's force_style for a style at `outputHeight` pixels (script height 288).
QString subtitleForceStyle(const tagExternalSubtitle& style, int32_t outputHeight);
// `value` escaped to stand as one option value inside a filter description.
QString escapeFilterValue(const QString& value);

} // namespace QVEditGraph
