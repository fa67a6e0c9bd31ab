#pragma once

#include "Lumivar/Widgets/IM_Player.h"

#include "Questrel/tagRECT.h"

#include <QPointer>

// The player of the edit, trim and player windows: the item's picture with all its edits in an
// output view and, in the dual preview, the source turned upright in an original view, both cut
// from one decoded frame. GUI thread, as IM_Player.
class IM_EffectPlayer : public IM_Player {
    Q_OBJECT
public:
    // The dual preview: the output view at `effectRect` in `effectView`, the original view at
    // `sourceRect` in `sourceView` (a zero rectangle and no view in trim mode).
    IM_EffectPlayer(const QRectF& effectRect, QWidget* effectView, const QRectF& sourceRect, QWidget* sourceView,
                    QObject* parent = nullptr);
    // The player window: one view, the edited picture at the item's own size.
    IM_EffectPlayer(const QRectF& rect, QWidget* view, bool forPlay, QObject* parent = nullptr);
    ~IM_EffectPlayer() override;

    // Redraws a picture that is not playing with the item's current edits.
    void updateIfNotPlay();
    // Where the picture is drawn in view 0 (output) or 1 (original): integer view coordinates
    // from the top left, of the letter-boxed picture. All 0 when nothing is shown there.
    tagRECT getImageDisplayRegion(int which) const;
    // Writes the output picture at output size; format 1 is JPEG (the only one). False with a
    // log line on failure. Creates no folder.
    bool snapToFile(const QString& path, int format);

    void setRepeatPlay(bool repeat);
    bool repeatPlay() const;
    // Stereo display is not offered here: stored, and the picture stays flat.
    void set3DDisplay(bool display) { m_display3D = display; }
    bool is3DDisplay() const { return m_display3D; }
    bool isForPlay() const { return m_forPlay; }

    QWidget* sourcePlayerView() const;

protected:
    void presentFrame() override;
    QSize originalDisplaySize() const override;

private:
    QPointer<LayerPlayerView> m_sourceView;
    bool m_forPlay = false;
    bool m_display3D = false;
};
