#pragma once

#include <QAbstractButton>
#include <QImage>

// A picture push button that swaps in its hover image while the pointer is inside. It draws its
// image centred, scaled down to fit and never up; the alternate image, when set, shows while the
// button is on or pressed. Disabled, it draws at half opacity. GUI thread.
class HoverButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit HoverButton(QWidget* parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage& image);
    QImage alternateImage() const { return m_alternateImage; }
    void setAlternateImage(const QImage& image);
    QImage hoverImage() const { return m_hoverImage; }
    void setHoverImage(const QImage& image);
    // The image shown before the pointer came in, put back when it leaves.
    QImage originImage() const { return m_originImage; }
    void setOriginImage(const QImage& image) { m_originImage = image; }

    bool mouseInside() const { return m_mouseInside; }
    // An unchanged value does nothing. Going inside with a hover image keeps the current image in
    // originImage and shows the hover image; going outside puts originImage back.
    void setMouseInside(bool inside);

    // The image the button draws in its current state.
    QImage currentImage() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QImage m_image;
    QImage m_alternateImage;
    QImage m_hoverImage;
    QImage m_originImage;
    bool m_mouseInside = false;
};
