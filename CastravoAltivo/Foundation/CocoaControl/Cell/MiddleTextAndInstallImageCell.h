#pragma once

#include "Foundation/CocoaControl/Cell/MiddleTextAndImageCell.h"

#include <cstdint>

// An image text cell that, while an install runs (`progress` 0 to 100), draws an overlay image
// and a dark pie over its image: the pie covers the part still to do and shrinks as the progress
// grows. Above 100 neither is drawn.
class MiddleTextAndInstallImageCell : public MiddleTextAndImageCell {
public:
    static constexpr qreal kPieRadius = 18;

    std::unique_ptr<TextFieldCell> clone() const override;

    QImage installImage() const { return m_installImage; }
    void setInstallImage(const QImage& image) { m_installImage = image; }
    // Percent.
    int64_t progress() const { return m_progress; }
    void setProgress(int64_t progress) { m_progress = progress; }

    void drawWithFrame(QPainter& painter, const QRectF& frame) override;

    // The pie over an image rectangle, empty when nothing is left to do.
    QPainterPath progressPie(const QRectF& imageRect) const;

private:
    QImage m_installImage;
    int64_t m_progress = 0;
};
