#pragma once

#include "MainModule/MediaPlayer/View/MediaPlayerVolumeSliderCell.h"

#include <QSlider>

// The player's volume slider (0 to 100) drawn by its cell. GUI thread.
class MediaPlayerVolumeSlider : public QSlider {
    Q_OBJECT
public:
    explicit MediaPlayerVolumeSlider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MediaPlayerVolumeSliderCell m_cell;
};
