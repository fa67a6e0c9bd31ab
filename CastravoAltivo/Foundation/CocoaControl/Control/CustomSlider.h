#pragma once

#include "Foundation/CocoaControl/Cell/SliderCell.h"

#include <QSlider>

#include <memory>

// A QSlider painted by a slider cell (QVCustomSliderCell, CustomSliderCell): the style keeps the
// value, range, tracking and the groove and handle rectangles the cell draws from. GUI thread.
class CustomSlider : public QSlider {
    Q_OBJECT
public:
    CustomSlider(std::unique_ptr<SliderCell> cell, Qt::Orientation orientation, QWidget* parent = nullptr);
    ~CustomSlider() override;

    SliderCell* cell() const { return m_cell.get(); }
    // What the cell is handed at the next paint.
    SliderGeometry sliderGeometry() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<SliderCell> m_cell;
};
