#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRectF>

// The bezel and title styling of a pop-up drawn from left, middle and right images (the shared
// "select_" images when one of its own is missing). Its menu titles are black in 12 points while
// the menu is open and white when it is closed. Coordinates are top-left. GUI thread.
class MTPopUpButtonCell {
public:
    QImage leftImage() const { return m_leftImage; }
    void setLeftImage(const QImage& image) { m_leftImage = image; }
    QImage middleImage() const { return m_middleImage; }
    void setMiddleImage(const QImage& image) { m_middleImage = image; }
    QImage rightImage() const { return m_rightImage; }
    void setRightImage(const QImage& image) { m_rightImage = image; }
    QImage titleImage() const { return m_titleImage; }
    void setTitleImage(const QImage& image) { m_titleImage = image; }

    static const QImage& defaultLeftImage();
    static const QImage& defaultMiddleImage();
    static const QImage& defaultRightImage();

    void drawBezelWithFrame(QPainter& painter, const QRectF& frame) const;
    // The frame with the height of the left image in use (own, else default), for the interior.
    QRectF interiorFrame(const QRectF& frame) const;
    // `platformRect` with room for the title image.
    QRectF titleRectForBounds(const QRectF& bounds, const QRectF& platformRect) const;

    void attachPopUp();
    void dismissPopUp();
    void setTitleAttribute(const QFont& font, const QColor& color);
    QFont menuTitleFont() const { return m_menuTitleFont; }
    QColor menuTitleColor() const { return m_menuTitleColor; }

private:
    QImage m_leftImage;
    QImage m_middleImage;
    QImage m_rightImage;
    QImage m_titleImage;
    QFont m_menuTitleFont;
    QColor m_menuTitleColor = Qt::white;
};
