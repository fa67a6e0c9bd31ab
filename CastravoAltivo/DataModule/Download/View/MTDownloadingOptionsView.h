#pragma once

#include <QImage>
#include <QWidget>

// A bottom-bar backdrop tiled with "DownloadingBottomMiddle". The first tile sits at the view's own
// top-left corner wherever the view is in its window, and a partial repaint continues the same
// tiling, so the tiles stay fixed to the view. GUI thread.
class MTDownloadingOptionsView : public QWidget {
    Q_OBJECT
public:
    explicit MTDownloadingOptionsView(QWidget* parent = nullptr);

    // The point of the tile image that the dirty rectangle's top-left corner shows.
    static QPoint patternPhase(const QRect& dirty, const QSize& tile);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_left;
    QImage m_right;
    QImage m_middle;
};
