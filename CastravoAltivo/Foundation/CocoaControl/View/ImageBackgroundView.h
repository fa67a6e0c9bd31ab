#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

// A panel drawn from a colour, then either three part images across it (left cap, stretched
// middle, right cap; only when all three are set) or one image, scaled into the bounds
// (`isSourceOverMode`) or at its own size centred. GUI thread.
class ImageBackgroundView : public QWidget {
    Q_OBJECT
public:
    explicit ImageBackgroundView(QWidget* parent = nullptr);

    QImage backgroundImage() const { return m_backgroundImage; }
    void setBackgroundImage(const QImage& image);
    bool isThreePartMode() const { return m_threePartMode; }
    void setIsThreePartMode(bool threePart);
    bool isSourceOverMode() const { return m_sourceOverMode; }
    void setIsSourceOverMode(bool sourceOver) { m_sourceOverMode = sourceOver; }
    void setLeftPartImg(const QImage& image) { m_leftPartImg = image; }
    void setMiddlePartImg(const QImage& image) { m_middlePartImg = image; }
    void setRightPartImg(const QImage& image) { m_rightPartImg = image; }
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color) { m_backgroundColor = color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_backgroundImage;
    bool m_threePartMode = false;
    bool m_sourceOverMode = true;
    QImage m_leftPartImg;
    QImage m_middlePartImg;
    QImage m_rightPartImg;
    QColor m_backgroundColor;
};
