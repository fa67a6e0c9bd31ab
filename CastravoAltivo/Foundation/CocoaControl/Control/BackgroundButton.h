#pragma once

#include <QAbstractButton>
#include <QImage>

// A button drawn only from images: its image stretched over the bounds and `backgroundImg` at its
// own size centred on top, both at half opacity when disabled. A press shows the alternate image
// for the moment the action (clicked) is sent; the action fires on the press, not the release.
// GUI thread.
class BackgroundButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit BackgroundButton(QWidget* parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage& image);
    QImage alternateImage() const { return m_alternateImage; }
    void setAlternateImage(const QImage& image) { m_alternateImage = image; }
    QImage backgroundImg() const { return m_backgroundImg; }
    void setBackgroundImg(const QImage& image);

    // The image being drawn now.
    QImage drawnImage() const { return m_drawn.isNull() ? m_image : m_drawn; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage m_image;
    QImage m_alternateImage;
    QImage m_backgroundImg;
    QImage m_drawn;
};
