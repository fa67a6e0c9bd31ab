#pragma once

#include "Foundation/CocoaControl/Cell/MiddleTextFieldCell.h"

#include <QImage>

#include <cstdint>

// Where the image of an image text cell goes: before the text (1), right after it (0), or at the
// title rectangle's origin (any other value).
enum MiddleTextImageDirect : int64_t { MiddleTextImageAfterText = 0, MiddleTextImageBeforeText = 1 };

// Centred text with an image before or after it. `highlightImage` is kept (and copied) but not
// drawn.
class MiddleTextAndImageCell : public MiddleTextFieldCell {
public:
    std::unique_ptr<TextFieldCell> clone() const override;

    QImage image() const { return m_image; }
    void setImage(const QImage& image) { m_image = image; }
    QImage highlightImage() const { return m_highlightImage; }
    void setHighlightImage(const QImage& image) { m_highlightImage = image; }
    int64_t direct() const { return m_direct; }
    void setDirect(int64_t direct) { m_direct = direct; }

    // Centred on the text's height; while editing the platform's rectangle unchanged; with an
    // image, moved right past it (width + 10) and narrowed by width + 30.
    QRectF drawingRectForBounds(const QRectF& bounds) const override;
    void drawWithFrame(QPainter& painter, const QRectF& frame) override;
    QRectF editingFrameForBounds(const QRectF& bounds) const override;

    // The rectangle the image is drawn in, for a frame.
    QRectF imageRectForFrame(const QRectF& frame) const;
    // The frame the text is drawn in, for a frame.
    QRectF textFrameForFrame(const QRectF& frame) const;

protected:
    // Draws the image (upright, source-over, opaque) in `rect`.
    static void drawImageInRect(QPainter& painter, const QImage& image, const QRectF& rect);

private:
    QImage m_image;
    QImage m_highlightImage;
    int64_t m_direct = MiddleTextImageBeforeText;
};
