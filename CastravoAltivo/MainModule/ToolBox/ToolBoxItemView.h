#pragma once

#include "Foundation/CocoaAdditions/AttributedString.h"
#include "MainModule/ToolBox/ActionView.h"

#include <QImage>
#include <QRectF>

#include <cstdint>

// One tile of the toolbox: an icon at the left, a title and a subtitle beside it, on a rounded
// background that darkens under the pointer and fills while pressed. A click counts when the
// button goes up inside `clickRect` (the bounds it was made with); the second click of a double
// click sends nothing. Tiles never move the window. GUI thread.
class ToolBoxItemView : public ActionView {
    Q_OBJECT
public:
    static constexpr qreal kIconLeft = 16;
    static constexpr qreal kIconGap = 10;
    static constexpr qreal kRightMargin = 16;
    static constexpr qreal kCornerRadius = 4;
    // A title higher than this moves up less, by 0.3 of its height.
    static constexpr qreal kShiftFreeTitleHeight = 40;

    explicit ToolBoxItemView(const QRect& frame, QWidget* parent = nullptr);

    QImage favicon() const { return m_favicon; }
    void setFavicon(const QImage& icon);
    AttributedString title() const { return m_title; }
    void setTitle(const AttributedString& title);
    AttributedString subTitle() const { return m_subTitle; }
    void setSubTitle(const AttributedString& subTitle);
    uint64_t itemType() const { return m_itemType; }
    void setItemType(uint64_t type) { m_itemType = type; }
    bool isEntered() const { return m_isEntered; }
    bool isPressed() const { return m_isPressed; }
    QRectF clickRect() const { return m_clickRect; }

    // The size a text takes in `width`: its natural size, or, when wider, `width` wide and as
    // high as its lines would be plus 13.
    static QSizeF calcTextSize(const AttributedString& text, int width);
    static QSizeF calcTextSize(QSizeF natural, bool isEmpty, int width);

    // Where the texts go in a tile of `bounds` size, in bottom-left numbers.
    struct TextFrames {
        QRectF title;
        QRectF subTitle;
    };
    static TextFrames textFrames(QSizeF bounds, QSizeF iconSize, const QSizeF& titleSize, const QSizeF& subTitleSize);
    // The width left for the texts beside an icon of that size.
    static int textWidth(QSizeF bounds, QSizeF iconSize);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_favicon;
    AttributedString m_title;
    AttributedString m_subTitle;
    uint64_t m_itemType = 0;
    bool m_isEntered = false;
    bool m_isPressed = false;
    // The release after a double click's second press.
    bool m_secondClick = false;
    QRectF m_clickRect;
};
