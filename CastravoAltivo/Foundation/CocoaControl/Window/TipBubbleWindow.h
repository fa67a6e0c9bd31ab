#pragma once

#include "Foundation/ThemeKit/ThemeColor.h"

#include <QPointF>
#include <QPointer>
#include <QWidget>

// Where a tip bubble lies relative to its anchor point.
enum TipBubbleSide { TipBubbleSideBelow = 1, TipBubbleSideAbove = 8 };

// A borderless bubble window: a rounded box with an arrow pointing at a point of a parent window,
// around one content view. It reports losing the active state (a click elsewhere, another window
// activated) and the Escape key with `resignedKey`. The content view is held as a child while it
// is the content; a replaced one (and the content when the bubble goes) returns to the parent,
// place and visibility it had before. GUI thread.
class TipBubbleWindow : public QWidget {
    Q_OBJECT
public:
    explicit TipBubbleWindow(QWidget* view = nullptr);
    ~TipBubbleWindow() override;

    ThemeColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const ThemeColor& color);
    // The margin between the content and the bubble's edge.
    qreal borderWidth() const { return m_borderWidth; }
    void setBorderWidth(qreal width);
    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);
    qreal arrowBaseWidth() const { return m_arrowBaseWidth; }
    void setArrowBaseWidth(qreal width);
    qreal arrowHeight() const { return m_arrowHeight; }
    void setArrowHeight(qreal height);
    bool hasArrow() const { return m_hasArrow; }
    void setHasArrow(bool hasArrow);
    // The gap between the anchor point and the arrow's tip.
    qreal distance() const { return m_distance; }
    void setDistance(qreal distance) { m_distance = distance; }
    // False (the default) centres the bubble on its arrow; true puts the arrow near the bubble's
    // left end, so that the bubble extends to the right of the point.
    bool extendsRight() const { return m_extendsRight; }
    void setExtendsRight(bool extendsRight);

    // The parent window (not owned); null anchors in screen coordinates.
    QWidget* inWindow() const { return m_inWindow; }
    void setInWindow(QWidget* window) { m_inWindow = window; }
    QWidget* tipView() const { return m_tipView; }
    void setTipView(QWidget* view);
    // The anchor point, in the parent window's coordinates.
    QPointF point() const { return m_point; }
    void setPoint(const QPointF& point) { m_point = point; }
    TipBubbleSide side() const { return m_side; }
    // Stores the point and side, then recomputes the bubble's size and place.
    void setPointSide(const QPointF& point, TipBubbleSide side);
    // The arrow's tip in screen coordinates.
    QPointF arrowTip() const;

    // Escape: reported like losing the active state.
    void cancelOperation();

signals:
    void resignedKey();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void updateGeometryAndBackground();
    QPainterPath bubblePath() const;
    // The arrow's x in the bubble's coordinates.
    qreal arrowX() const;

    ThemeColor m_backgroundColor;
    qreal m_borderWidth = 2;
    qreal m_cornerRadius = 8;
    qreal m_arrowBaseWidth = 16;
    qreal m_arrowHeight = 6;
    bool m_hasArrow = true;
    qreal m_distance = 10;
    bool m_extendsRight = false;
    QPointer<QWidget> m_inWindow;
    QPointer<QWidget> m_tipView;
    // Where the content view came from.
    QPointer<QWidget> m_tipViewHome;
    QRect m_tipViewHomeGeometry;
    bool m_tipViewWasHidden = true;
    QPointF m_point;
    TipBubbleSide m_side = TipBubbleSideBelow;
};
