#pragma once

#include "MainModule/Edit/Effect/CropWindow/PlayerCropBorder.h"

#include "Questrel/tagRECT.h"

#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class CropWindowContentView;

// Hears the rectangle the user drags on the crop overlay. GUI thread.
class CropWindowDelegate {
public:
    virtual ~CropWindowDelegate() = default;
    // Video pixels from the top left: source pixels in crop mode, output pixels in watermark mode.
    virtual void CropRectDidChange(const tagRECT& rect) = 0;
};

// The crop overlay: a transparent widget laid over a preview picture view, with the dashed
// border the user drags and, in crop mode, black at half opacity outside it. It maps between the
// rectangle in video pixels (top-left origin) and the border's frame in its own points (bottom-left
// origin) over the region where the picture is drawn. Without a picture size or region it maps
// nothing and keeps the border hidden. Only the border takes the mouse while nothing is dimmed.
// GUI thread.
class CropWindow : public QWidget, public PlayerCropBorderDelegate {
    Q_OBJECT
public:
    static constexpr int32_t kCropModeCrop = 0;
    static constexpr int32_t kCropModeWatermark = 1;

    explicit CropWindow(QWidget* parent = nullptr);
    ~CropWindow() override;

    // Not owned; cleared by the owner before it goes.
    void setCropDelegate(CropWindowDelegate* delegate) { m_cropDelegate = delegate; }
    CropWindowDelegate* cropDelegate() const { return m_cropDelegate; }
    void setOriginVideoSize(const QSizeF& size) { m_originVideoSize = size; }
    QSizeF originVideoSize() const { return m_originVideoSize; }
    void setDesVideoSize(const QSizeF& size) { m_desVideoSize = size; }
    QSizeF desVideoSize() const { return m_desVideoSize; }
    // 0 crop (dims, maps over the source size), 1 watermark (no dimming, the output size); other
    // values are stored only.
    void setCropMode(int32_t mode);
    int32_t cropMode() const { return m_cropMode; }
    bool isSourcePlay() const { return m_isSourcePlay; }

    // Hides or shows the border only (this widget stays where it is, clear). Hidden, nothing is
    // dimmed and the mouse passes through. Shown, the border takes the keyboard focus unless a
    // text field has it.
    void setHidden(bool hidden);
    bool isBorderHidden() const;

    // The picture's region as the player gives it (integer points from the top left of the view
    // this widget covers); it becomes the border's constraint and the reference of the mapping.
    void setCropRestrationRect(const tagRECT& region);
    QRectF referenceRect() const { return m_referenceRect; }
    // Places the border over `rect` (video pixels).
    void setCropRect(const tagRECT& rect);
    // The border's frame after a drag step: the hole follows, the delegate hears the rectangle.
    void changeCropRect(const QRectF& frame) override;

    // Lays this widget over `view` (same parent, same geometry) and follows the view's moves and
    // resizes, calling `onViewChanged` after each and after each redraw of the view (the picture
    // it shows may have changed its place).
    void placeOverView(QWidget* view);
    QWidget* placedOverView() const { return m_placedOver; }
    void setOnViewChanged(std::function<void()> callback) { m_onViewChanged = std::move(callback); }

    PlayerCropBorder* border() const { return m_masterCropView; }
    CropWindowContentView* contentView() const { return m_contentView; }

    // The mapping for a picture of `videoSize` shown in `reference` (bottom-left points); none
    // without a size or region.
    static std::optional<QRectF> frameForVideoRect(const tagRECT& rect, const QSizeF& videoSize,
                                                   const QRectF& reference);
    static std::optional<tagRECT> videoRectForFrame(const QRectF& frame, const QSizeF& videoSize,
                                                    const QRectF& reference);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSizeF videoSize() const { return m_isSourcePlay ? m_originVideoSize : m_desVideoSize; }
    // The border shows when it is wanted and mapped; the mouse passes where nothing is drawn.
    void updateBorder();

    CropWindowDelegate* m_cropDelegate = nullptr;
    CropWindowContentView* m_contentView = nullptr;
    PlayerCropBorder* m_masterCropView = nullptr;
    QSizeF m_originVideoSize;
    QSizeF m_desVideoSize;
    QRectF m_referenceRect;
    int32_t m_cropMode = kCropModeCrop;
    bool m_isSourcePlay = true;
    bool m_wantShown = false;
    // The last rectangle was mapped; until one is, the border stays hidden.
    bool m_mapped = false;
    QPointer<QWidget> m_placedOver;
    std::function<void()> m_onViewChanged;
};
