#pragma once

#include <QImage>
#include <QWidget>

// The knob of a play slider: its image over the whole knob, or a dark green disc without one.
class SliderKnob : public QWidget {
    Q_OBJECT
public:
    explicit SliderKnob(QWidget* parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage& image);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
};
