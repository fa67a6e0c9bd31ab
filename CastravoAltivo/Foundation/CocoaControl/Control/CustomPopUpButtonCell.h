#pragma once

#include "Foundation/CocoaControl/Control/ThreeImagePopUpCell.h"

#include <QColor>
#include <QFont>

#include <optional>

// An ordinary pop-up drawn from a left, middle and right image (the shared "Big_PopUp..."
// images when one of its own is missing), an optional title image and the selected item's image
// and title. Coordinates are the button's own (top-left). GUI thread.
class CustomPopUpButtonCell : public ThreeImagePopUpCell {
public:
    CustomPopUpButtonCell();

    // "Big_PopUpLeft", "Big_PopUpMiddle", "Big_PopUpRight", loaded once for the run.
    static const Defaults& defaultImages();

    // On: every step is the platform's own drawing.
    bool useSystemDraw() const { return m_useSystemDraw; }
    void setUseSystemDraw(bool use) { m_useSystemDraw = use; }
    void setTitleAttribute(const QFont& font, const QColor& color);
    float titleoffset() const { return m_titleoffset; }
    void setTitleoffset(float offset) { m_titleoffset = offset; }

    QRectF titleRectForBounds(const QRectF& bounds) const;
    QPointF itemImageOrigin(const QRectF& frame) const;
    void drawWithFrame(QPainter& painter, const QRectF& frame, const QString& title, const QImage& itemImage,
                       const QFont& font) const;

private:
    bool m_useSystemDraw = false;
    std::optional<QFont> m_titleFont;
    std::optional<QColor> m_titleColor;
    float m_titleoffset = 0;
};
