/*
 * Runs a still picture through a filter chain as a stream of one frame and turns the frame that
 * comes out into an image. The frame is built into the chain, pushed, the input closed, and the
 * result pulled and scaled, in that order. A failure at any step ends in a null image.
 */
#include "EffectThumbnailRenderer.h"

#include "Lumivar/LumivarPictureScaler.h"
#include "Questrel/FFmpegHandles.h"
#include "Questrel/TranscodeFilterChain.h"

namespace EffectThumbnailRenderer {

QImage render(const QImage& still, const QString& filter, const QSize& size, QString* error)
{
    const std::shared_ptr<const AVFrame> picture = LumivarPictureScaler::pictureOf(still);
    // The clone is a new frame on the same pixel buffers, so the fields set below do not touch the
    // shared const picture.
    QuestrelFF::Frame input(picture ? av_frame_clone(picture.get()) : nullptr);
    QuestrelFF::Frame output(av_frame_alloc());
    if (!input || !output) {
        *error = QStringLiteral("There is not enough memory for the still picture.");
        return {};
    }
    input->pts = 0;
    input->sample_aspect_ratio = AVRational{1, 1};
    // The effects run on pictures as the decoder hands them out.
    QString filters = QStringLiteral("format=yuv420p");
    // The effect follows the format step, so "negate" gives "format=yuv420p,negate".
    if (!filter.isEmpty()) {
        filters += QLatin1Char(',') + filter;
    }
    TranscodeFilterChain chain;
    if (!chain.buildVideo(input.get(), AVRational{1, 25}, AVRational{25, 1}, filters, {}, size.width(), size.height(),
                          AVRational{0, 0}, QStringLiteral("bgra"), error)) {
        return {};
    }
    // Each step runs only if the one before succeeded, so rc keeps the first error. Closing before
    // the pull lets a filter that holds frames back release its only one.
    int rc = chain.push(input.get());
    if (rc >= 0) {
        rc = chain.close(1);
    }
    if (rc >= 0) {
        rc = chain.pull(output.get());
    }
    if (rc < 0) {
        *error = QStringLiteral("The effect \"%1\" gives no picture: %2").arg(filter, QuestrelFF::errorText(rc));
        return {};
    }
    LumivarPictureScaler scaler;
    QImage thumbnail = scaler.scaled(output.get(), size);
    if (thumbnail.isNull()) {
        *error = QStringLiteral("The picture of the effect \"%1\" cannot be converted.").arg(filter);
    }
    return thumbnail;
}

} // namespace EffectThumbnailRenderer
