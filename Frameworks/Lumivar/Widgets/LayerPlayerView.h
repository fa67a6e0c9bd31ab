#pragma once

#include <QImage>
#include <QWidget>

// The picture of a player: a plain widget that paints the current image letter-boxed on black,
// so a grab shows exactly what the user sees and overlays are ordinary child widgets.
// GUI thread.
class LayerPlayerView : public QWidget {
    Q_OBJECT
public:
    explicit LayerPlayerView(QWidget* parent = nullptr);

    // A picture of `pictureSize` (which gives the shape), as `scaled` for its place: blitted when
    // it has the place's size, else stretched until a picture for the new size comes.
    void setImage(const QSize& pictureSize, const QImage& scaled);
    // The rectangle the picture is drawn in, view coordinates from the top left.
    QRect imageRegion() const;
    QSize pictureSize() const { return m_pictureSize; }
    QSize scaledSize() const { return m_scaled.size(); }

signals:
    void resized(const QSize& size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QSize m_pictureSize;
    QImage m_scaled;
};
