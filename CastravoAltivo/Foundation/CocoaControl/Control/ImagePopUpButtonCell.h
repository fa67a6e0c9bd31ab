#pragma once

#include <QColor>
#include <QEvent>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

// Look and split tracking of an ImagePopUpButton: one composite image (the background with the
// arrow, an icon at the left) and, when `showsMenuWhenArrowClicked`, a menu that opens only from
// the arrow area. Coordinates are the button's own (top-left). GUI thread.
class ImagePopUpButtonCell {
public:
    // What a tracked event does.
    enum class Tracking {
        Platform,  // split behaviour off: the ordinary pop-up
        OpenMenu,  // a press on the arrow area
        MainClick, // a press elsewhere: item 0's action when the click completes
        Handled,   // answered as handled, nothing else (key presses, a release)
    };

    QSizeF iconSize() const { return m_iconSize; }
    void setIconSize(const QSizeF& size) { m_iconSize = size; }
    bool showsMenuWhenArrowClicked() const { return m_showsMenuWhenArrowClicked; }
    void setShowsMenuWhenArrowClicked(bool shows) { m_showsMenuWhenArrowClicked = shows; }
    QImage iconImage() const { return m_iconImage; }
    void setIconImage(const QImage& image) { m_iconImage = image; }
    QImage arrowAndBgImage() const { return m_arrowAndBgImage; }
    void setArrowAndBgImage(const QImage& image) { m_arrowAndBgImage = image; }
    // Zero makes the right third of the frame the arrow area.
    QSizeF arrowSize() const { return m_arrowSize; }
    void setArrowSize(const QSizeF& size) { m_arrowSize = size; }
    // Where the menu opens, in the button's coordinates; zero until the first tracked event.
    QPointF menuShowLocation() const { return m_menuShowLocation; }
    void setMenuShowLocation(const QPointF& location) { m_menuShowLocation = location; }
    void setTitleAttribute(const QFont& font, const QColor& color);

    QRectF arrowArea(const QRectF& frame) const;
    // Decides what the event does; the first one that is not a key press fixes the menu location
    // 5 points below the frame's bottom-left corner.
    Tracking trackEvent(QEvent::Type type, const QPointF& point, const QRectF& frame);

    QImage compositeImage(const QSizeF& size, bool enabled) const;
    QRectF titleRect(const QRectF& frame) const;
    void drawWithFrame(QPainter& painter, const QRectF& frame, const QString& title, bool enabled,
                       const QFont& font) const;

private:
    QSizeF m_iconSize{0, 0};
    bool m_showsMenuWhenArrowClicked = false;
    QImage m_iconImage;
    QImage m_arrowAndBgImage;
    QSizeF m_arrowSize{0, 0};
    QPointF m_menuShowLocation;
    std::optional<QFont> m_titleFont;
    QColor m_titleColor = Qt::black;
};
