#pragma once

#include <QAbstractButton>
#include <QImage>

// A button with a background (stretched, or cut into three parts), an icon and a white caption
// (the button's text). A press shows the alternate image as the icon until the release; the
// action (clicked) fires on the press, and only when the button is enabled: a disabled button
// still shows its pressed icon. GUI thread.
class CropImageButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CropImageButton(QWidget* parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage& image);
    QImage alternateImage() const { return m_alternateImage; }
    void setAlternateImage(const QImage& image) { m_alternateImage = image; }

    // The icon drawn over the background; without one the button's image is used.
    QImage editCropBgImage() const { return m_editCropBgImage; }
    void setEditCropBgImage(const QImage& image);
    bool isThreePartMode() const { return m_isThreePartMode; }
    void setIsThreePartMode(bool threePart);
    // true: the alternate background.
    void switchBackgroundImage(bool alternate);
    QImage backgroundImg() const { return m_backgroundImg; }
    void setBackgroundImg(const QImage& image) { m_backgroundImg = image; }
    QImage alternateBackgroundImg() const { return m_alternateBackgroundImg; }
    void setAlternateBackgroundImg(const QImage& image) { m_alternateBackgroundImg = image; }
    // Cut at the last three-part drawing.
    QImage leftPartImg() const { return m_leftPartImg; }
    void setLeftPartImg(const QImage& image) { m_leftPartImg = image; }
    QImage middlePartImg() const { return m_middlePartImg; }
    void setMiddlePartImg(const QImage& image) { m_middlePartImg = image; }
    QImage rightPartImg() const { return m_rightPartImg; }
    void setRightPartImg(const QImage& image) { m_rightPartImg = image; }
    // Qt::AlignRight centres icon and caption as a group; anything else puts the icon at the
    // origin with the caption under it.
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);

    struct Layout {
        QRectF icon;
        QRectF caption;
    };
    static Layout layout(Qt::Alignment alignment, const QSizeF& bounds, const QSizeF& icon, const QSizeF& caption,
                         int captionLength);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
    QImage m_alternateImage;
    QImage m_icon; // what is drawn as the icon now
    QImage m_editCropBgImage;
    QImage m_currentBackground;
    QImage m_backgroundImg;
    QImage m_alternateBackgroundImg;
    QImage m_leftPartImg;
    QImage m_middlePartImg;
    QImage m_rightPartImg;
    bool m_isThreePartMode = false;
    bool m_pressed = false;
    Qt::Alignment m_alignment = Qt::AlignLeft;
};
