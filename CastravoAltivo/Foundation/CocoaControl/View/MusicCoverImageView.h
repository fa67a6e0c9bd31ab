#pragma once

#include "Lumivar/Widgets/IM_PlayerCoverView.h"

#include <QFont>
#include <QImage>

// The cover of the edit window's output preview for outputs without a picture: the album art
// with its reflection and the output's name and duration beside it, on black. It paints only
// while the base says to show, with an item whose output has no video (no video stream, or the
// video switched off in its encoder record) and with art; `regionRect` is where it painted last.
// Top-down coordinates. GUI thread.
class MusicCoverImageView : public IM_PlayerCoverView {
    Q_OBJECT
public:
    explicit MusicCoverImageView(QWidget* parent = nullptr);

    QImage musicCoverImg() const { return m_musicCoverImg; }
    void setMusicCoverImg(const QImage& image);
    QRectF regionRect() const { return m_regionRect; }

    // The title font: the system font at 18, white, lines cut in the middle.
    static QFont titleFont();
    // Whether the view paints for its current state.
    bool shouldPaint() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_musicCoverImg;
    QRectF m_regionRect;
};
