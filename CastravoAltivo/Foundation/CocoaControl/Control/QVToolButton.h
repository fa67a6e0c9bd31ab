#pragma once

#include <QImage>
#include <QPointF>
#include <QPushButton>
#include <QRectF>
#include <QVariantMap>

// A push button with one more icon, drawn at `iconPoint` at its own size over the button: the
// down icon while the button status is down, else the up icon. The text rectangle and the two
// text attribute sets are kept for callers; drawing does not use them. GUI thread.
class QVToolButton : public QPushButton {
    Q_OBJECT
public:
    explicit QVToolButton(QWidget* parent = nullptr);

    void setUpIcon(const QImage& icon);
    void setDownIcon(const QImage& icon);
    void setIconPoint(const QPointF& point);
    QPointF getIconPoint() const { return m_iconPoint; }
    void setTextRect(const QRectF& rect) { m_textRect = rect; }
    QRectF getTextRect() const { return m_textRect; }
    void setAttributesUp(const QVariantMap& attributes) { m_attributesUp = attributes; }
    QVariantMap attributesUp() const { return m_attributesUp; }
    void setAttributesDown(const QVariantMap& attributes) { m_attributesDown = attributes; }
    QVariantMap attributesDown() const { return m_attributesDown; }
    // true: down.
    void setButtonStatus(bool down);
    bool buttonStatus() const { return m_down; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_upIcon;
    QImage m_downIcon;
    QPointF m_iconPoint;
    QRectF m_textRect;
    QVariantMap m_attributesUp;
    QVariantMap m_attributesDown;
    bool m_down = false;
};
