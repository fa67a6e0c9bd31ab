#pragma once

#include "Foundation/CocoaControl/Control/RotationAnimation.h"

#include <QImage>
#include <QWidget>

// A circle image turning counter-clockwise over a background image, once every 3 s, easing in and
// out. The circle shows from the first start; a stop brings it to rest, and hides the view when
// `hidesWhenStopped`. Mouse presses, moves and wheel turns over it go no further. GUI thread.
class CircleAnimationView : public QWidget {
    Q_OBJECT
public:
    explicit CircleAnimationView(QWidget* parent = nullptr);

    QImage bgImage() const { return m_bgImage; }
    void setBgImage(const QImage& image);
    QImage circleImage() const { return m_circleImage; }
    void setCircleImage(const QImage& image);
    bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool hides) { m_hidesWhenStopped = hides; }

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_rotation.isRunning(); }
    bool isCircleShown() const { return m_circleShown; }
    // Degrees, counter-clockwise.
    qreal angle() const { return m_rotation.angle(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QImage m_bgImage;
    QImage m_circleImage;
    bool m_hidesWhenStopped = false;
    bool m_circleShown = false;
    RotationAnimation m_rotation;
};
