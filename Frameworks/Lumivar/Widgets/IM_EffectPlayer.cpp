/*
 * Shows the playback's current frame in an output view and, for a dual preview, its source picture
 * in a second view. The constructor decides which: without a source view and a non-empty rectangle
 * the playback is not made dual and m_sourceView stays null, which the accessors here check. Edits
 * reach the picture through rebuild(), either at once from updateIfNotPlay() or later from the
 * m_rebuild timer.
 */
#include "Lumivar/Widgets/IM_EffectPlayer.h"

#include "Lumivar/LumivarPlayback.h"
#include "Lumivar/LumivarSnapshot.h"
#include "Lumivar/Widgets/LayerPlayerView.h"

#include "Basterra/IM_Logger.h"

IM_EffectPlayer::IM_EffectPlayer(const QRectF& effectRect, QWidget* effectView, const QRectF& sourceRect,
                                 QWidget* sourceView, QObject* parent)
    : IM_Player(parent)
{
    m_playback->setUseOutputResolution(true);
    createPlayerRect(effectRect, effectView);
    if (sourceView && !sourceRect.isEmpty()) {
        m_playback->setDual(true);
        m_sourceView = makeView(sourceRect, sourceView);
        // Comes after makeView, because originalDisplaySize() gives an empty size until
        // m_sourceView is set.
        updateDisplaySizes();
    }
}

IM_EffectPlayer::IM_EffectPlayer(const QRectF& rect, QWidget* view, bool forPlay, QObject* parent)
    : IM_Player(parent), m_forPlay(forPlay)
{
    createPlayerRect(rect, view);
}

IM_EffectPlayer::~IM_EffectPlayer() = default;

QWidget* IM_EffectPlayer::sourcePlayerView() const
{
    return m_sourceView;
}

void IM_EffectPlayer::updateIfNotPlay()
{
    const bool pending = hasPendingEdit();
    if (pending) {
        // The rebuild below covers the waiting edit, so the timer must not cause a second one. A
        // waiting edit is shown at once even during play.
        m_rebuild->stop();
    }
    if (pending || !isPlay()) {
        rebuild();
    }
}

tagRECT IM_EffectPlayer::getImageDisplayRegion(int which) const
{
    const LayerPlayerView* view = which == 1 ? m_sourceView.data() : m_view.data();
    if (!view) {
        return {};
    }
    const QRect region = view->imageRegion();
    // QRect::right() is left + width - 1, while this rectangle's right and bottom are exclusive:
    // 100 pixels from 10 give 110.
    return tagRECT{region.left(), region.top(), region.left() + region.width(), region.top() + region.height()};
}

bool IM_EffectPlayer::snapToFile(const QString& path, int format)
{
    if (format != 1) {
        IM_Logger::share().logError("IM_EffectPlayer snapToFile: format %d is not offered", format);
        return false;
    }
    return LumivarSnapshot::writeJpeg(m_playback->currentFrame().output(), path);
}

void IM_EffectPlayer::setRepeatPlay(bool repeat)
{
    m_playback->setRepeat(repeat);
}

bool IM_EffectPlayer::repeatPlay() const
{
    return m_playback->repeat();
}

void IM_EffectPlayer::presentFrame()
{
    IM_Player::presentFrame();
    const auto& frame = m_playback->currentFrame();
    showIn(m_sourceView, frame.originalPicture.get(), frame.originalSize(), frame.originalDisplay);
}

QSize IM_EffectPlayer::originalDisplaySize() const
{
    return m_sourceView ? m_sourceView->size() : QSize();
}
