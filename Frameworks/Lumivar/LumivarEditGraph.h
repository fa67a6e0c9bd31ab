#pragma once

#include "Questrel/FFmpegHandles.h"

#include <QPoint>
#include <QSize>
#include <QString>

#include <memory>

class IM_MediaItem;
class TranscodeFilterChain;
class TrimSection;

// What an edited picture is made with: a private copy of the item's records, the output size,
// the watermark laid over the picture and the filters only the player's view shows. Immutable once
// made; shared by the threads that build graphs from it.
struct LumivarEdits {
    std::shared_ptr<const IM_MediaItem> item;
    QSize outputSize;
    std::shared_ptr<const AVFrame> watermark; // laid over the edited picture at `watermarkAt`
    QPoint watermarkAt;
    QString viewFilter; // after the edits (the VR turn); empty: none
};

// The graph of the edited picture, as the conversion builds it. Any thread; each chain is used by
// one thread at a time.
namespace LumivarEditGraph {

// The edited picture's pixel format: the conversion's own, so the preview is its output.
inline constexpr char kPictureFormat[] = "yuv420p";

// Builds `chain` for pictures like `first` (pts in `timeBase`, source time) cut to `cut`: the
// item's edits through QVEditGraph, the watermark, the view filter, in the conversion's pixel
// format; with `subtitleCanvas`, each picture is laid under the subtitle canvas pushed before it. `edits` when they can
// be built, else `lastGood` (null: none), so that an edit the graph refuses never leaves the view black or frozen.
// Returns the edits the chain was built with, null when neither could be; `error` gets libavfilter's reason for
// refusing `edits` (empty when they were built).
std::shared_ptr<const LumivarEdits> build(TranscodeFilterChain& chain, const std::shared_ptr<const LumivarEdits>& edits,
                                          const std::shared_ptr<const LumivarEdits>& lastGood, const AVFrame* first,
                                          AVRational timeBase, AVRational frameRate, const TrimSection& cut,
                                          bool subtitleCanvas, QString* error);

// One decoded picture (source time, pts in `timeBase`) through a graph built as above, for a
// picture that stays on screen while its edits change: no decoding again from the key frame; laid
// under `subtitle`, the canvas it was shown with (null: none). Null when no graph could be built
// or it gave nothing; `made` gets the edits used.
std::shared_ptr<const AVFrame> filterOne(const AVFrame* decoded, const AVFrame* subtitle,
                                         const std::shared_ptr<const LumivarEdits>& edits,
                                         const std::shared_ptr<const LumivarEdits>& lastGood, AVRational timeBase,
                                         AVRational frameRate, double frameDuration, double segmentEnd,
                                         std::shared_ptr<const LumivarEdits>* made, QString* error);

} // namespace LumivarEditGraph
