#include "MainModule/MediaPlayer/View/MediaPlayerVolumeSlider.h"

#include <QPainter>

MediaPlayerVolumeSlider::MediaPlayerVolumeSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    setRange(0, 100);
    setFocusPolicy(Qt::NoFocus);
}

void MediaPlayerVolumeSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The knob may stand 6 points left of the track: the track starts 6 points in.
    const QRectF track(6, 0, width() - 15, height());
    m_cell.drawBarInside(painter, track);
    QRectF knob = MediaPlayerVolumeSliderCell::knobRect(track, value(), minimum(), maximum());
    knob.translate(track.x(), 0);
    m_cell.drawKnob(painter, knob, isSliderDown());
}
