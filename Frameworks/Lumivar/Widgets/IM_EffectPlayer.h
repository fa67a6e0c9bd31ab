#pragma once

#include "Lumivar/Widgets/IM_Player.h"

#include "Questrel/tagRECT.h"
#include "Questrel/tagRotationData.h"

#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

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

    // ---- live edits. Each writes the item's record and shows the picture the conversion writes
    // for it: a paused picture is filtered again, a playing one changes at the next frame at the
    // same place. Edits that come faster than frames are shown once, the last one winning. Values
    // outside their range are clamped with a log line. Without an item they do nothing.
    // Crop pane.
    void setDisplayResizeMethod(int32_t method); // 0 to 5
    void rotateLeft();                           // a quarter turn clockwise
    void rotateRight();                          // a quarter turn anticlockwise
    void flipHorizontal();
    void flipVertical();
    void resetRotation();
    void setCropRect(const tagRECT& rect); // source pixels, within the picture
    void setCropRectViewMode(int32_t mode) { m_cropRectViewMode = mode != 0; }
    int32_t cropRectViewMode() const { return m_cropRectViewMode ? 1 : 0; }
    // Effect pane.
    void setBrightness(int32_t value);      // -100 to 100
    void setContrast(int32_t value);        // -100 to 100
    void setSaturation(int32_t value);      // -100 to 100
    void setDeintelaceStyle(int32_t style); // 0 to 4
    void setVideoEnchance(bool enhance);
    // A GUID of "VideoEffect.xml"; empty for none. Longer than the record holds: refused.
    bool setVideoEffectGUID(const QString& guid);
    // Watermark pane.
    void setWatermarkType(int32_t type);       // 0 none, 1 image, 2 text
    void setWatermarkOpacity(int32_t opacity); // 0 to 100
    void setTextContent(const QString& text);
    void setTextFont(const QFont& font);
    void setTextFontSize(uint32_t points);
    void setTextFontColor(const QColor& color);
    bool setWatermarkImagePath(const QString& path); // false when refused (too long)
    // Output picture pixels from the top left, kept inside the picture.
    void setWatermarkRect(const tagRECT& rect);
    void setWatermarkRectViewMode(int32_t mode) { m_watermarkRectViewMode = mode != 0; }
    int32_t watermarkRectViewMode() const { return m_watermarkRectViewMode ? 1 : 0; }
    // The watermark's rectangle in output picture pixels.
    tagRECT rcWatermarkRealRect() const;
    // Subtitle pane.
    void setExternalSubtitleIndex(int32_t index); // -1 none
    void setInternalSubtitleIndex(int32_t index); // -1 none
    void changeSubtitleStream(int32_t index);     // a disc's embedded choice
    void setExternalSubtitleFont(const QFont& font);
    void setExternalSubtitleFontColor(const QColor& color);
    void setExternalSubtitleFontSize(int32_t size);                  // 9 to 144
    void setExternalSubtitleTrans(int32_t transparency);             // 0 to 100
    void setExternalSubtitleVerticalPositionPercent(double percent); // 0 top .. 1 bottom
    void resetExternelSubtitleYPosition();
    // Audio pane.
    void setEffectVolume(int32_t volume); // percent, 0 to 150
    void changeAudioStream(int32_t index);
    // Starts reading `path` as the preview's sound on a worker: true when started; the load
    // delegate then gets `playerDidLoadFile` once (with an error for a file without sound). The
    // file then replaces the item's sound in the preview, as the conversion replaces it.
    bool changedAudioFile(const QString& path);
    // The item's own sound again.
    void clearAudioFile();
    // The sound file the preview plays instead of the item's; empty for its own.
    QString replacementAudioFile() const;
    // VR view of the player window: the picture seen through a flat camera turned inside the
    // 360° picture. The view only: the item's output is untouched.
    void setVRShowMode(int32_t mode);
    void setVRProjectMode(int32_t mode);
    double getVRShowScale() const { return m_vrScale; }
    void setVRShowScale(double scale); // 0.2 to 1.2
    void setVRRotateAngle4xDegree(double x, double y, double z);
    int32_t vrShowMode() const { return m_vrShowMode; }
    int32_t vrProjectMode() const { return m_vrProjectMode; }

    // Rebuilds waiting to be shown (a test sees when the last edit has reached the picture).
    bool hasPendingEdit() const { return m_rebuild && m_rebuild->isActive(); }

protected:
    void presentFrame() override;
    QSize originalDisplaySize() const override;

private:
    // The item's record changed: shown at the next frame, at most once a frame.
    void editChanged();
    void changeRotation(const std::function<void(tagRotationData&)>& change);
    void rebuild();
    void updateViewFilter();
    IM_MediaItem* editedItem() const;

    QPointer<LayerPlayerView> m_sourceView;
    QTimer* m_rebuild = nullptr;
    QElapsedTimer m_sinceRebuild;
    bool m_cropRectViewMode = false;
    bool m_watermarkRectViewMode = false;
    std::shared_ptr<std::atomic<bool>> m_audioLoadCancel;
    int32_t m_vrShowMode = 0;
    int32_t m_vrProjectMode = 0;
    double m_vrScale = 1.0;
    double m_vrYaw = 0.0;
    double m_vrPitch = 0.0;
    double m_vrRoll = 0.0;
    bool m_forPlay = false;
    bool m_display3D = false;
};
