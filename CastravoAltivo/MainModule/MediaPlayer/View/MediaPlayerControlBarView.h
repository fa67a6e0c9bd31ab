#pragma once

#include <QWidget>

// The player's floating control bar: the theme's background, with a clear 5-point band 64 points
// above its bottom edge, under the time slider. GUI thread.
class MediaPlayerControlBarView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBarHeight = 69;

    explicit MediaPlayerControlBarView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
