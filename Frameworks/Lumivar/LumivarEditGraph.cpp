/*
 * Builds the filter chain that applies an item's edits to decoded pictures, and can run a single
 * picture through such a chain. build() tries the wanted edits, then the last ones that worked,
 * and returns the set the chain now holds, or null with the chain reset. filterOne() makes a chain
 * of its own for one picture, using the same build() and so the same fallback.
 */
#include "Lumivar/LumivarEditGraph.h"

#include "Lumivar/LumivarVideoFrame.h"

#include "Basterra/IM_Logger.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVEditGraph.h"
#include "Questrel/QVEffectTable.h"
#include "Questrel/TranscodeFilterChain.h"
#include "Questrel/TrimSection.h"

#include <algorithm>
#include <vector>

namespace LumivarEditGraph {

namespace {

bool buildWith(TranscodeFilterChain& chain, const LumivarEdits& edits, const AVFrame* first, AVRational timeBase,
               AVRational frameRate, const TrimSection& cut, bool subtitleCanvas, QString* error)
{
    const QString format = QString::fromLatin1(kPictureFormat);
    QVEditGraphOptions options;
    options.outputSize = edits.outputSize;
    options.section = &cut;
    options.pixelFormat = format;
    options.effectFilter = QVEffectTable::shared().filterOf(edits.item->effect()->effectID);
    QString filters = QVEditGraph::videoFilter(*edits.item, options);
    // Appended after a comma, so the view filter works on the result of the item's own filters.
    if (!edits.viewFilter.isEmpty()) {
        filters += QLatin1Char(',') + edits.viewFilter;
    }
    std::vector<TranscodeFilterChain::Overlay> overlays;
    if (edits.watermark) {
        overlays.push_back({edits.watermark.get(), edits.watermarkAt.x(), edits.watermarkAt.y()});
    }
    // Clears what an earlier or failed build left, as build() may come here twice with one chain.
    chain.reset();
    return chain.buildVideo(first, timeBase, frameRate, filters, overlays, edits.outputSize.width(),
                            edits.outputSize.height(), AVRational{0, 0}, format, error, subtitleCanvas);
}

} // namespace

std::shared_ptr<const LumivarEdits> build(TranscodeFilterChain& chain, const std::shared_ptr<const LumivarEdits>& edits,
                                          const std::shared_ptr<const LumivarEdits>& lastGood, const AVFrame* first,
                                          AVRational timeBase, AVRational frameRate, const TrimSection& cut,
                                          bool subtitleCanvas, QString* error)
{
    QString refused;
    if (edits && buildWith(chain, *edits, first, timeBase, frameRate, cut, subtitleCanvas, &refused)) {
        if (error) {
            error->clear();
        }
        return edits;
    }
    // Set even when the fallback below succeeds, so a caller can get a usable result together with
    // the reason the new edits were refused.
    if (error) {
        *error = refused;
    }
    // The same edits would only fail again. Null edits with a last good set go on to the fallback.
    if (!lastGood || lastGood == edits) {
        IM_Logger::share().logError("LumivarEditGraph: the edits cannot be shown: %s", qUtf8Printable(refused));
        chain.reset();
        return nullptr;
    }
    IM_Logger::share().logError("LumivarEditGraph: the new edits cannot be shown (%s); the last edits that could "
                                "be are shown instead.",
                                qUtf8Printable(refused));
    QString again;
    if (!buildWith(chain, *lastGood, first, timeBase, frameRate, cut, subtitleCanvas, &again)) {
        IM_Logger::share().logError("LumivarEditGraph: the last edits cannot be shown either: %s",
                                    qUtf8Printable(again));
        chain.reset();
        return nullptr;
    }
    return lastGood;
}

std::shared_ptr<const AVFrame> filterOne(const AVFrame* decoded, const AVFrame* subtitle,
                                         const std::shared_ptr<const LumivarEdits>& edits,
                                         const std::shared_ptr<const LumivarEdits>& lastGood, AVRational timeBase,
                                         AVRational frameRate, double frameDuration, double segmentEnd,
                                         std::shared_ptr<const LumivarEdits>* made, QString* error)
{
    // The cut keeps this one picture, as the session's graph kept it.
    const double seconds = decoded->pts * av_q2d(timeBase);
    // Starts half a frame early so that rounding cannot put the picture outside the cut: at 2.0 s
    // with 0.04 s frames the start is 1.98. The first picture stays at 0.
    const double start = std::max(0.0, seconds - frameDuration / 2);
    // Up to a segment end of 5.0 s the length is 3.02 s. It is never less than one frame, even
    // when the segment ends at or before the picture.
    const TrimSection cut(start, std::max(frameDuration, segmentEnd - start));
    TranscodeFilterChain chain;
    const auto used = build(chain, edits, lastGood, decoded, timeBase, frameRate, cut, subtitle != nullptr, error);
    // Reported before the picture is filtered, so it is set even if a later step returns null.
    if (made) {
        *made = used;
    }
    QuestrelFF::Frame copy(av_frame_clone(decoded));
    QuestrelFF::Frame out(av_frame_alloc());
    // The subtitle goes in ahead of its picture and with the same timestamp, so it is there when
    // the two are joined.
    if (!used || !copy || !out || (subtitle && chain.pushSubtitle(subtitle, decoded->pts) < 0) ||
        chain.push(copy.get()) < 0) {
        return nullptr;
    }
    // Closed before the pull, as no second picture will come to push this one out of a filter that
    // holds it back.
    chain.close(int64_t(cut.end() / av_q2d(timeBase)));
    if (chain.pull(out.get()) < 0) {
        return nullptr;
    }
    return LumivarVideoFrame::keep(out.get());
}

} // namespace LumivarEditGraph
