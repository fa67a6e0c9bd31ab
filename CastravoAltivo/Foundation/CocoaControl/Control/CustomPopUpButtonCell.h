#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRectF>

#include <optional>

// An ordinary pop-up drawn from a left, middle and right image (the shared "Big_PopUp..."
// images when one of its own is missing), an optional title image and the selected item's image
// and title. Coordinates are the button's own (top-left). GUI thread.
class CustomPopUpButtonCell {
public:
    QImage leftImage() const { return m_leftImage; }
    void setLeftImage(const QImage& image) { m_leftImage = image; }
    QImage middleImage() const { return m_middleImage; }
    void setMiddleImage(const QImage& image) { m_middleImage = image; }
    QImage rightImage() const { return m_rightImage; }
    void setRightImage(const QImage& image) { m_rightImage = image; }
    QImage titleImage() const { return m_titleImage; }
    void setTitleImage(const QImage& image) { m_titleImage = image; }
    // On: every step is the platform's own drawing.
    bool useSystemDraw() const { return m_useSystemDraw; }
    void setUseSystemDraw(bool use) { m_useSystemDraw = use; }
    void setTitleAttribute(const QFont& font, const QColor& color);
    float titleoffset() const { return m_titleoffset; }
    void setTitleoffset(float offset) { m_titleoffset = offset; }

    // The three shared images, loaded once for the run; null where a resource is missing.
    static const QImage& defaultLeftImage();
    static const QImage& defaultMiddleImage();
    static const QImage& defaultRightImage();

    // The left image in use for the bezel; null when none is drawn.
    QImage bezelLeftImage() const;
    QRectF titleRectForBounds(const QRectF& bounds) const;
    QPointF itemImageOrigin(const QRectF& frame) const;
    void drawWithFrame(QPainter& painter, const QRectF& frame, const QString& title, const QImage& itemImage,
                       const QFont& font) const;

private:
    QImage m_leftImage;
    QImage m_middleImage;
    QImage m_rightImage;
    QImage m_titleImage;
    bool m_useSystemDraw = false;
    std::optional<QFont> m_titleFont;
    std::optional<QColor> m_titleColor;
    float m_titleoffset = 0;
};
