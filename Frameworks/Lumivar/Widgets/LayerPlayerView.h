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

    // `picture` is the full image (its size gives the shape); `scaled`, when it has the size of
    // the place it is drawn in, is blitted as is.
    void setImage(const QImage& picture, const QImage& scaled);
    // The rectangle the picture is drawn in, view coordinates from the top left.
    QRect imageRegion() const;
    QSize pictureSize() const { return m_picture.size(); }

signals:
    void resized(const QSize& size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage m_picture;
    QImage m_scaled;
};
