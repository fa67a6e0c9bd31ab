#pragma once

#include "Foundation/CocoaControl/Cell/TextFieldCell.h"

#include <QImage>

// A text cell with an optional picture stretched under its text.
class CustomTextFieldCell : public TextFieldCell {
public:
    std::unique_ptr<TextFieldCell> clone() const override;

    QImage backgroundImg() const { return m_backgroundImg; }
    void setBackgroundImg(const QImage& image) { m_backgroundImg = image; }

    void drawWithFrame(QPainter& painter, const QRectF& frame) override;

private:
    QImage m_backgroundImg;
};
